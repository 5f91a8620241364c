#pragma once
// Pictures for Image widgets by name (Image::sprite): a runtime service that content
// fills at start-up and the UI renderer reads. A name it does not hold draws the
// image in its plain colour, with one log line per name.
#include <map>
#include <string>
#include <string_view>

#include "platform/render/texture.h"

namespace rw {

class UiSprites {
public:
    void Add(std::string name, TextureRef texture) { sprites_[std::move(name)] = std::move(texture); }
    TextureRef Find(std::string_view name) const {
        auto it = sprites_.find(name);
        return it == sprites_.end() ? nullptr : it->second;
    }
    std::size_t size() const { return sprites_.size(); }

private:
    std::map<std::string, TextureRef, std::less<>> sprites_;
};

}  // namespace rw
