/*
 * Asks the object at each call, keeping no direction itself.
 */
#include "platform/render/light.h"

#include "platform/object.h"

namespace rw {

Vec3 Light::direction() const { return gameObject().forward(); }

}  // namespace rw
