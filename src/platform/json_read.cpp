#include "platform/json_read.h"

namespace rw {

using nlohmann::json;

namespace {
struct TooDeep {};
}  // namespace

bool ParseJson(std::string_view text, json& out, std::string& error) {
    // The parser itself does not recurse; the depth is checked as it goes so that a
    // deep file stops at once instead of being built and then walked.
    auto limit = [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            throw TooDeep{};
        return true;
    };
    try {
        out = json::parse(text.begin(), text.end(), limit);
        return true;
    } catch (const TooDeep&) {
        error = "nested deeper than " + std::to_string(kMaxJsonDepth);
    } catch (const json::out_of_range&) {
        error = "a number out of range";  // 1e999: well formed, but no double holds it
    } catch (const json::parse_error& e) {
        error = "not valid JSON at byte " + std::to_string(e.byte);
    } catch (const json::exception&) {
        error = "not valid JSON";
    }
    out = json();
    return false;
}

bool IsIntegerIn(const json& v, long long lo, long long hi) {
    if (v.is_number_unsigned()) return hi >= 0 && v.get<unsigned long long>() <= static_cast<unsigned long long>(hi) &&
                                       static_cast<long long>(v.get<unsigned long long>()) >= lo;
    if (!v.is_number_integer()) return false;
    const long long n = v.get<long long>();
    return n >= lo && n <= hi;
}

}  // namespace rw
