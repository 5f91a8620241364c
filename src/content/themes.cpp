/*
 * Turns the themes file into Theme values, and a Theme into the materials a level is drawn with.
 * LoadThemes reads the file and hands its text to ParseThemes, which checks every field and
 * reports the first problem by returning an empty list and a message. LoadThemes then falls back
 * to the built-in theme, so its result is never empty and callers may take front() or back()
 * unchecked.
 */
#include "content/themes.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json_read.h"
#include "platform/log.h"
#include "platform/render/texture.h"

namespace rw::content {

using nlohmann::json;

namespace {
// Sets every colour by hand and leaves the weight at its default of 1. A colour added to Theme
// needs a value here as well as a ReadColor line in ParseThemes.
Theme BuiltIn() {
    Theme t;
    t.name = "Meadow";
    t.path = {0.96f, 0.84f, 0.58f, 1};
    t.pathStripe = {0.90f, 0.74f, 0.48f, 1};
    t.foundation = {0.42f, 0.74f, 0.32f, 1};
    t.light = {1, 0.96f, 0.86f, 1};
    t.fog = {0.78f, 0.90f, 1, 1};
    t.skyTop = {0.30f, 0.60f, 0.98f, 1};
    t.skyHorizon = {0.80f, 0.92f, 1, 1};
    t.skyBottom = {0.60f, 0.78f, 0.62f, 1};
    t.ground = {0.46f, 0.76f, 0.36f, 1};
    return t;
}

// Reads exactly three numbers and leaves alpha at Color's default. [0.5, 1, 0] passes, whole
// numbers included; [0.5, 1] and [0.5, 1, 2] throw, with `where` and the key in the message.
Color ReadColor(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array() || it->size() != 3)
        throw std::runtime_error(where + ": \"" + key + "\" is not [r, g, b]");
    Color c;
    float* ch[] = {&c.r, &c.g, &c.b};
    for (int i = 0; i < 3; ++i) {
        const json& v = (*it)[i];
        // The type test comes first, because get<double> on a string would throw the library's own
        // message, without the theme and key.
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1)
            throw std::runtime_error(where + ": \"" + key + "\" needs numbers from 0 to 1");
        *ch[i] = v.get<float>();
    }
    return c;
}
}  // namespace

// All or nothing: either every theme is valid or the list comes back empty. `error` is written
// only on failure.
std::vector<Theme> ParseThemes(const std::string& text, std::string& error) {
    std::vector<Theme> out;
    json doc;
    std::string bad;
    try {
        if (!ParseJson(text, doc, bad)) throw std::runtime_error(bad);
        if (!doc.is_object()) throw std::runtime_error("not a JSON object");
        if (auto v = doc.find("version"); v == doc.end() || !IsIntegerIn(*v, 1, 1)) throw std::runtime_error("unknown version");
        // A missing "themes" key makes at() throw, which ends in the same catch as the checks
        // here.
        const json& list = doc.at("themes");
        if (!list.is_array() || list.empty()) throw std::runtime_error("\"themes\" needs at least one theme");
        int n = 0;
        for (const json& t : list) {
            std::string where = "themes[" + std::to_string(n++) + "]";
            Theme th;
            // The order matters: operator[] on a const json object requires the key to exist, so
            // contains() has to run before it.
            if (!t.is_object() || !t.contains("name") || !t["name"].is_string()) throw std::runtime_error(where + ": missing \"name\"");
            th.name = t["name"].get<std::string>();
            auto weight = t.find("weight");
            if (weight != t.end() && !IsIntegerIn(*weight, 0, 1000))
                throw std::runtime_error(where + ": \"weight\" is not a whole number from 0 to 1000");
            // A missing weight means 1; an explicit 0 is accepted and kept.
            th.weight = weight == t.end() ? 1 : weight->get<int>();
            th.path = ReadColor(t, "path", where);
            th.pathStripe = ReadColor(t, "pathStripe", where);
            th.foundation = ReadColor(t, "foundation", where);
            th.light = ReadColor(t, "light", where);
            th.fog = ReadColor(t, "fog", where);
            th.skyTop = ReadColor(t, "skyTop", where);
            th.skyHorizon = ReadColor(t, "skyHorizon", where);
            th.skyBottom = ReadColor(t, "skyBottom", where);
            th.ground = ReadColor(t, "ground", where);
            out.push_back(th);
        }
    } catch (const std::exception& e) {
        error = e.what();
        // Drops the themes read so far, so a fault in the third one discards the first two as
        // well.
        out.clear();
    }
    return out;
}

std::vector<Theme> LoadThemes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // Stands if the file does not open; otherwise ParseThemes replaces it when it fails.
    std::string error = "cannot be read";
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        auto themes = ParseThemes(text.str(), error);
        if (!themes.empty()) return themes;
    }
    log::Error("themes file " + file + ": " + error + "; using the built-in theme");
    return {BuiltIn()};
}

ThemeMaterials MakeThemeMaterials(const Theme& t) {
    ThemeMaterials m;
    // The base colour is white, leaving the path's colours to the stripe texture.
    m.path = Material::Make(t.name + " path", {1, 1, 1, 1}, Shading::Lit, textures::Stripes(t.path, t.pathStripe, 2, 0.5f));
    m.foundation = Material::Make(t.name + " foundation", t.foundation);
    m.sky = MakeThemeSky(t);
    m.ground = Material::Make(t.name + " ground", t.ground);
    return m;
}

MaterialRef MakeThemeSky(const Theme& t) {
    SkyGradient sky;
    sky.top = t.skyTop;
    sky.horizon = t.skyHorizon;
    sky.bottom = t.skyBottom;
    return Material::MakeSky(t.name + " sky", sky);
}

}  // namespace rw::content
