/*
 * Turns level files into LevelData and back, and makes sure a level exists for each index the
 * caller asks for. LoadLevels reads the numbered files of a directory and hands each text to
 * ParseLevel, which checks every field it reads through a Reader and gives either a whole level or
 * one error message. A file that is missing or refused is logged and replaced by FallbackLevel, so
 * a bad file costs one level and not the launch. SerializeLevel writes the format ParseLevel
 * reads, so a key or enemy name changed on one side must change on the other.
 */
#include "level/level_data.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json_read.h"
#include "platform/log.h"

namespace rw {

using nlohmann::json;

namespace {

// Written by SerializeLevel and compared for equality in ParseLevel, so raising it makes every
// file written before unreadable until it is written again.
constexpr int kVersion = 1;
// Far above what the level generator makes (a few of each, nine path points), so a
// hand-made level has room, and low enough that a bad file cannot cost the builder
// more than a fraction of a second (docs/levels.md).
constexpr std::size_t kMaxPathPoints = 256;
constexpr std::size_t kMaxGatePairs = 256;
// Counts rows, not droplets: at up to 16 fractions a row, a file can ask for 4096 droplets at
// most.
constexpr std::size_t kMaxDropletRows = 256;
constexpr std::size_t kMaxEnemies = 256;

// Throws std::runtime_error with a message naming the field.
struct Reader {
    // Put before each message. Nested readers carry a longer one, so an error reads like
    // "level_07.json: gates[2]: missing "at"".
    std::string where;

    // Being noreturn, it lets callers go on as if the check had passed, and lets KindFromName end
    // without a return.
    [[noreturn]] void Fail(const std::string& what) const { throw std::runtime_error(where + ": " + what); }

    // The reference points into obj and lives no longer than the document. A value that is not an
    // object has no keys to find, so it is reported as missing the field.
    const json& Field(const json& obj, const char* key) const {
        auto it = obj.find(key);
        if (it == obj.end()) Fail(std::string("missing \"") + key + "\"");
        return *it;
    }
    // The range is tested as a double, before narrowing: 1e300 is refused here instead of
    // overflowing the float.
    float Number(const json& v, const char* key, float lo, float hi) const {
        if (!v.is_number()) Fail(std::string("\"") + key + "\" is not a number");
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi)
            Fail(std::string("\"") + key + "\" is " + v.dump() + ", outside " + Fmt(lo) + " to " + Fmt(hi));
        return static_cast<float>(d);
    }
    // For optional fields: only an absent key gives the fallback, which is not range checked. A
    // key that is present with null still fails as not a number.
    float Number(const json& obj, const char* key, float lo, float hi, float fallback) const {
        auto it = obj.find(key);
        return it == obj.end() ? fallback : Number(*it, key, lo, hi);
    }
    // A number written as 3.0 is refused, since the JSON library holds it as floating point. The
    // range comes before get<int>, which would silently cut a 64-bit value.
    int Integer(const json& v, const char* key, long long lo, long long hi) const {
        if (!v.is_number_integer()) Fail(std::string("\"") + key + "\" is not an integer");
        if (!IsIntegerIn(v, lo, hi)) Fail(std::string("\"") + key + "\" is " + v.dump() + ", outside " + std::to_string(lo) + " to " + std::to_string(hi));
        return v.get<int>();
    }
    Vec3 Vector(const json& v, const char* key) const {
        if (!v.is_array() || v.size() != 3) Fail(std::string("\"") + key + "\" is not [x, y, z]");
        return {Number(v[0], key, -1e4f, 1e4f), Number(v[1], key, -1e4f, 1e4f), Number(v[2], key, -1e4f, 1e4f)};
    }
    static std::string Fmt(float f) {
        std::ostringstream s;
        s << f;
        return s.str();
    }
};

// Compares against EnemyKindName, so reading and writing share one spelling, case included. A new
// kind has to be added to this list as well as to that switch.
EnemyKind KindFromName(const Reader& r, const json& v) {
    if (!v.is_string()) r.Fail("\"kind\" is not a string");
    const std::string s = v.get<std::string>();
    for (EnemyKind k : {EnemyKind::Skeleton, EnemyKind::Orc, EnemyKind::Bat, EnemyKind::Dragon})
        if (s == EnemyKindName(k)) return k;
    r.Fail("unknown enemy kind \"" + log::OneLine(s) + "\"");
}

json Vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

}  // namespace

const char* EnemyKindName(EnemyKind kind) {
    switch (kind) {
        case EnemyKind::Skeleton: return "skeleton";
        case EnemyKind::Orc: return "orc";
        case EnemyKind::Bat: return "bat";
        case EnemyKind::Dragon: return "dragon";
    }
    return "skeleton";
}

LevelParse ParseLevel(const std::string& text, const std::string& name) {
    LevelParse out;
    json doc;
    std::string error;
    if (!ParseJson(text, doc, error)) {
        out.error = name + ": " + error;
        return out;
    }
    try {
        Reader r{name};
        if (!doc.is_object()) r.Fail("not a JSON object");
        // Checked before the other fields, so a file of another version is reported as that and
        // not as missing some field.
        if (r.Integer(r.Field(doc, "version"), "version", 0, 1000) != kVersion) r.Fail("unknown version");
        LevelData l;
        l.name = name;
        l.theme = r.Integer(r.Field(doc, "theme"), "theme", 0, 63);
        const json& path = r.Field(doc, "path");
        if (!path.is_array() || path.size() < 2 || path.size() > kMaxPathPoints)
            r.Fail("\"path\" needs 2 to " + std::to_string(kMaxPathPoints) + " points");
        for (const json& p : path) l.path.push_back(r.Vector(p, "path"));
        // Only neighbours are compared, so a path may come back near an earlier point. A step from
        // z = 0 to z = 0.4 is refused.
        for (std::size_t i = 1; i < l.path.size(); ++i)
            if (glm::distance(l.path[i], l.path[i - 1]) < 0.5f) r.Fail("\"path\" has points closer than 0.5");
        l.pathWidth = r.Number(doc, "pathWidth", 2, 20, l.pathWidth);
        // The rig and each field in it are optional; what is left out keeps the default LevelData
        // starts with.
        if (auto it = doc.find("rig"); it != doc.end()) {
            Reader rr{name + ": rig"};
            const json& g = *it;
            l.rig.speed = rr.Number(g, "speed", 0.5f, 50, l.rig.speed);
            l.rig.laneHalfWidth = rr.Number(g, "laneHalfWidth", 0.5f, 10, l.rig.laneHalfWidth);
            l.rig.cameraSpread = rr.Number(g, "cameraSpread", 0, 10, l.rig.cameraSpread);
            if (auto c = g.find("cameraOffset"); c != g.end()) l.rig.cameraOffset = rr.Vector(*c, "cameraOffset");
            if (auto c = g.find("cameraBackOffset"); c != g.end()) l.rig.cameraBackOffset = rr.Vector(*c, "cameraBackOffset");
        }
        // A missing list counts as an empty one; it is static so that the returned reference
        // outlives the call. The size is tested before any entry is read.
        auto list = [&](const char* key, std::size_t most) -> const json& {
            static const json empty = json::array();
            auto it = doc.find(key);
            if (it == doc.end()) return empty;
            if (!it->is_array()) r.Fail(std::string("\"") + key + "\" is not a list");
            if (it->size() > most)
                r.Fail(std::string("\"") + key + "\" has " + std::to_string(it->size()) + " entries, more than " +
                       std::to_string(most));
            return *it;
        };
        int n = 0;
        for (const json& g : list("gates", kMaxGatePairs)) {
            Reader gr{name + ": gates[" + std::to_string(n++) + "]"};
            GatePairData pair;
            pair.at = gr.Number(gr.Field(g, "at"), "at", 0, 1);
            for (auto [key, gate] : {std::pair{"left", &pair.left}, std::pair{"right", &pair.right}}) {
                const json& side = gr.Field(g, key);
                gate->value = gr.Integer(gr.Field(side, "value"), "value", -1000, 1000);
                // Without the key the gate adds. The type is tested first, as get<bool> on another
                // type would throw the library's own message, without the entry's place.
                auto m = side.find("multiply");
                if (m != side.end() && !m->is_boolean()) gr.Fail("\"multiply\" is not true or false");
                gate->multiply = m != side.end() && m->get<bool>();
            }
            l.gates.push_back(pair);
        }
        n = 0;
        for (const json& d : list("droplets", kMaxDropletRows)) {
            Reader dr{name + ": droplets[" + std::to_string(n++) + "]"};
            DropletRowData row;
            row.at = dr.Number(dr.Field(d, "at"), "at", 0, 1);
            const json& lambdas = dr.Field(d, "lambdas");
            if (!lambdas.is_array() || lambdas.empty() || lambdas.size() > 16) dr.Fail("\"lambdas\" needs 1 to 16 fractions");
            for (const json& f : lambdas) row.lambdas.push_back(dr.Number(f, "lambdas", 0, 1));
            row.height = dr.Number(d, "height", -5, 10, row.height);
            row.startTimeOffset = dr.Number(d, "startTimeOffset", 0, 10, row.startTimeOffset);
            l.droplets.push_back(row);
        }
        n = 0;
        for (const json& e : list("enemies", kMaxEnemies)) {
            Reader er{name + ": enemies[" + std::to_string(n++) + "]"};
            EnemyData en;
            en.kind = KindFromName(er, er.Field(e, "kind"));
            en.at = er.Number(er.Field(e, "at"), "at", 0, 1);
            en.level = er.Integer(er.Field(e, "level"), "level", 0, 100000);
            // These four are read for every kind, though SerializeLevel writes some only for the
            // kinds it picks; an absent one keeps its EnemyData default.
            en.startLambda = er.Number(e, "startLambda", 0, 1, en.startLambda);
            en.stretch = er.Number(e, "stretch", 0, 100, en.stretch);
            en.speed = er.Number(e, "speed", 0, 30, en.speed);
            en.sweepSpeed = er.Number(e, "sweepSpeed", 0.05f, 5, en.sweepSpeed);
            l.enemies.push_back(en);
        }
        // Set only once everything has passed, so a caller never sees a half-read level.
        out.level = std::move(l);
    } catch (const std::exception& ex) {
        out.error = ex.what();
    }
    return out;
}

// The name is not written, as ParseLevel takes it from its caller. Nothing is range checked here:
// a value outside ParseLevel's limits is written, then refused on loading.
std::string SerializeLevel(const LevelData& l) {
    json doc;
    doc["version"] = kVersion;
    doc["theme"] = l.theme;
    json path = json::array();
    for (Vec3 p : l.path) path.push_back(Vec(p));
    doc["path"] = path;
    doc["pathWidth"] = l.pathWidth;
    doc["rig"] = {{"speed", l.rig.speed},
                  {"laneHalfWidth", l.rig.laneHalfWidth},
                  {"cameraOffset", Vec(l.rig.cameraOffset)},
                  {"cameraBackOffset", Vec(l.rig.cameraBackOffset)},
                  {"cameraSpread", l.rig.cameraSpread}};
    json gates = json::array();
    for (auto& g : l.gates)
        gates.push_back({{"at", g.at},
                         {"left", {{"value", g.left.value}, {"multiply", g.left.multiply}}},
                         {"right", {{"value", g.right.value}, {"multiply", g.right.multiply}}}});
    doc["gates"] = gates;
    json drops = json::array();
    for (auto& d : l.droplets)
        drops.push_back({{"at", d.at}, {"lambdas", d.lambdas}, {"height", d.height}, {"startTimeOffset", d.startTimeOffset}});
    doc["droplets"] = drops;
    json enemies = json::array();
    for (auto& e : l.enemies) {
        json j = {{"kind", EnemyKindName(e.kind)}, {"at", e.at}, {"level", e.level}, {"startLambda", e.startLambda}};
        // The builder's PlaceEnemy fills stretch, speed and sweepSpeed for every kind. Those
        // skipped here are lost, and a reloaded skeleton has the defaults instead.
        if (e.kind == EnemyKind::Orc) {
            j["stretch"] = e.stretch;
            j["speed"] = e.speed;
        }
        if (e.kind == EnemyKind::Bat || e.kind == EnemyKind::Dragon) j["sweepSpeed"] = e.sweepSpeed;
        enemies.push_back(j);
    }
    doc["enemies"] = enemies;
    return doc.dump(1) + "\n";
}

// A straight path of 40 units with one droplet in the middle of the lane at the halfway point. The
// index only goes into the name.
LevelData FallbackLevel(int index) {
    LevelData l;
    l.name = "fallback " + std::to_string(index);
    l.path = {{0, 0, 0}, {0, 0, 20}, {0, 0, 40}};
    l.droplets.push_back({0.5f, {0.5f}, 0.5f, 0});
    return l;
}

// Returns exactly count levels, with level i at position i, whatever fails on the way. The count
// must not be negative: reserve would take it for a huge size and throw.
std::vector<LevelData> LoadLevels(const std::string& directory, int count) {
    std::vector<LevelData> levels;
    levels.reserve(count);
    std::vector<std::string> missing;
    for (int i = 0; i < count; ++i) {
        char file[32];
        // Padded to two digits: 7 gives level_07.json, while the builder names the same level
        // "level_7". A loaded level is named after its file, extension included.
        std::snprintf(file, sizeof file, "level_%02d.json", i);
        std::filesystem::path p = std::filesystem::path(directory) / file;
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            missing.push_back(file);
            levels.push_back(FallbackLevel(i));
            continue;
        }
        std::stringstream text;
        text << in.rdbuf();
        LevelParse parsed = ParseLevel(text.str(), p.filename().string());
        if (!parsed.level) {
            log::Error("level " + parsed.error + "; using a plain level in its place");
            levels.push_back(FallbackLevel(i));
            continue;
        }
        levels.push_back(std::move(*parsed.level));
    }
    // One line for all missing files, so an empty directory does not flood the log. Only the first
    // and last are named: with 3, 5 and 9 missing it reports 3 files, "level_03.json ...
    // level_09.json", though some between are present.
    if (!missing.empty()) {
        std::string which = missing.size() == 1 ? missing[0] : missing.front() + " ... " + missing.back();
        log::Error(std::to_string(missing.size()) + " level file(s) missing in " + directory + " (" + which +
                   "); plain levels stand in");
    }
    return levels;
}

}  // namespace rw
