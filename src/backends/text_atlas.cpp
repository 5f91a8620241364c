/*
 * Turns strings into rectangles of a texture. Fonts rasterises a whole string, the atlas adds a
 * blurred shadow made from its coverage, and both go as two channels onto a few GL pages packed in
 * shelves. TextAtlas::Get is the way in: it looks the string up and on a miss runs FitSize, Draw,
 * FindRoom and Upload in that order. BeginFrame has to be called once a frame, because its counter
 * decides what may be dropped. Entries can go in later frames, so callers should ask Get again
 * rather than keep its pointer.
 */
#include "backends/text_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <SDL_ttf.h>

#include "platform/log.h"

namespace rw {

namespace {

constexpr int kMeasureSize = 64;  // the reference size strings are measured at

// Empty lines are kept: "a\n\nb" gives three, "a\n" two and an empty text one. The views point
// into `text` and live no longer than it does.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

// Box blur of `radius` along rows then columns, in place.
void Blur(std::vector<float>& img, int w, int h, int radius) {
    if (radius <= 0) return;
    // Results wait here until the line is done, because the running sum still has to subtract the
    // old values behind it.
    std::vector<float> line(static_cast<std::size_t>(std::max(w, h)));
    const float norm = 1.0f / (2 * radius + 1);
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            float sum = 0;
            // The sum covers the window around the current pixel and slides along, so the cost
            // does not grow with the radius. Pixels outside count as 0 while the divisor stays the
            // same, so edges fade: with radius 1, 0 3 0 becomes 1 1 1.
            for (int k = -radius; k <= radius; ++k) sum += (k >= 0 && k < length) ? at(i, k) : 0;
            for (int j = 0; j < length; ++j) {
                line[j] = sum * norm;
                const int add = j + radius + 1, drop = j - radius;
                if (add < length) sum += at(i, add);
                if (drop >= 0) sum -= at(i, drop);
            }
            for (int j = 0; j < length; ++j) at(i, j) = line[j];
        }
    };
    pass(h, w, [&](int y, int x) -> float& { return img[static_cast<std::size_t>(y) * w + x]; });
    pass(w, h, [&](int x, int y) -> float& { return img[static_cast<std::size_t>(y) * w + x]; });
}

}  // namespace

// ---- Fonts ----

Fonts::Fonts(std::string folder) : folder_(std::move(folder)) {
    // An explicit folder wins, then the environment variable if it is not empty, then the default.
    if (folder_.empty()) {
        const char* env = std::getenv("RAINWAND_FONT_DIR");
        folder_ = env && *env ? env : kDefaultFolder;
    }
}

Fonts::~Fonts() {
    // Fonts have to be closed before TTF_Quit, which is called only to match a TTF_Init that
    // succeeded.
    for (TTF_Font* f : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();
}

bool Fonts::Available() {
    // Tried once and remembered, so a missing font gives one log line, not one for each string. A
    // font opened before the other failed stays in fonts_ for the destructor to close.
    if (tried_) return ok_;
    tried_ = true;
    if (TTF_Init() != 0) {
        error_ = std::string("text: SDL_ttf does not start (") + TTF_GetError() + "); text is not drawn";
        log::Error(error_);
        return false;
    }
    ttfStarted_ = true;
    const char* names[2] = {kRegular, kBold};
    for (int i = 0; i < 2; ++i) {
        const std::string path = folder_ + "/" + names[i];
        fonts_[i] = TTF_OpenFont(path.c_str(), kMeasureSize);
        if (!fonts_[i]) {
            error_ = "text: cannot open the font " + path + " (install fonts-dejavu-core); text is not drawn";
            log::Error(error_);
            return false;
        }
        TTF_SetFontHinting(fonts_[i], TTF_HINTING_LIGHT);
        sizes_[i] = kMeasureSize;
    }
    ok_ = true;
    return true;
}

// Needs Available() to have returned true. Each weight is one font object resized in place, so the
// result has the size asked for only until the next call for that weight with another size.
TTF_Font* Fonts::Font(bool bold, int pixelSize) {
    const int i = bold ? 1 : 0;
    if (sizes_[i] != pixelSize) {
        TTF_SetFontSize(fonts_[i], pixelSize);
        sizes_[i] = pixelSize;
    }
    return fonts_[i];
}

// On success `out` holds one byte of coverage per pixel, row by row without padding; on failure it
// is empty. Text made only of line breaks has no width and fails too.
bool Fonts::Render(std::string_view text, int pixelSize, bool bold, int lineAlign, Raster& out) {
    out = {};
    if (!Available() || text.empty()) return false;
    TTF_Font* font = Font(bold, pixelSize);
    const auto lines = Lines(text);
    const int skip = TTF_FontLineSkip(font), height = TTF_FontHeight(font);
    std::vector<SDL_Surface*> surfaces;
    for (std::string_view l : lines) {
        SDL_Surface* s = nullptr;
        if (!l.empty()) {
            const std::string line(l);
            // Blended: anti-aliased coverage in the alpha channel, white glyphs.
            SDL_Surface* raw = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
            if (raw) {
                s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(raw);
            }
        }
        // A line that is empty or could not be drawn keeps a null place, so the lines after it
        // stay at their own height.
        surfaces.push_back(s);
        if (s) out.width = std::max(out.width, s->w);
    }
    // The last line needs its full height, those before it only the skip: three lines with skip 20
    // and height 18 take 58.
    out.height = (static_cast<int>(lines.size()) - 1) * skip + height;
    if (out.width <= 0 || out.height <= 0) {
        for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
        out = {};
        return false;
    }
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        SDL_Surface* s = surfaces[i];
        if (!s) continue;
        const int x0 = lineAlign < 0 ? 0 : lineAlign > 0 ? out.width - s->w : (out.width - s->w) / 2;
        const int y0 = static_cast<int>(i) * skip;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h && y0 + y < out.height; ++y) {
            // Rows are found by the pitch in bytes, which may be more than the width times four.
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
            std::uint8_t* dst = &out.coverage[static_cast<std::size_t>(y0 + y) * out.width + x0];
            for (int x = 0; x < s->w; ++x) dst[x] = static_cast<std::uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    return true;
}

// Measures once at the reference size and scales, so one entry serves all sizes: 96 wide at 64 is
// 24 at 16. Hinting makes the size really drawn differ a little, which FitSize and Draw allow for.
Vec2 Fonts::Measure(std::string_view text, float pixelSize, bool bold) {
    if (!Available() || text.empty()) return Vec2{0};
    std::string key(1, bold ? 'b' : 'r');
    key += text;
    auto it = measured_.find(key);
    if (it == measured_.end()) {
        if (measured_.size() > 4096) measured_.clear();  // a bound, not a cache policy
        TTF_Font* font = Font(bold, kMeasureSize);
        const auto lines = Lines(text);
        int widest = 0;
        for (std::string_view l : lines) {
            int w = 0, h = 0;
            if (!l.empty() && TTF_SizeUTF8(font, std::string(l).c_str(), &w, &h) == 0) widest = std::max(widest, w);
        }
        const float height = (lines.size() - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font);
        it = measured_.emplace(std::move(key), Vec2{static_cast<float>(widest), height}).first;
    }
    return it->second * (pixelSize / kMeasureSize);
}

// ---- TextAtlas ----

TextAtlas::TextAtlas(Fonts& fonts) : fonts_(fonts) {}

TextAtlas::~TextAtlas() {
    // The GL context has to be current still when the atlas is destroyed.
    for (Page& p : pages_) glDeleteTextures(1, &p.texture);
}

void TextAtlas::BeginFrame() {
    ++frame_;
    if (frame_ % 120 == 0) Sweep();
}

// Fills shelves from left to right, each as tall as its tallest image. On an empty page, 30x10 and
// then 20x16 land at (0, 0) and (30, 0), and the next shelf starts at y = 16. x and y are set only
// on success.
bool TextAtlas::Place(Page& p, int w, int h, int& x, int& y) {
    if (w > kPageSize || h > p.height) return false;
    if (p.cursorX + w > kPageSize) {  // this shelf is full: open the next
        p.shelfY += p.shelfHeight;
        p.cursorX = 0;
        p.shelfHeight = 0;
    }
    if (p.shelfY + h > p.height) return false;
    x = p.cursorX;
    y = p.shelfY;
    p.cursorX += w;
    // The open shelf can still grow, since nothing lies below it yet.
    p.shelfHeight = std::max(p.shelfHeight, h);
    return true;
}

// The entries go with the page because their texels will be overwritten. The texture needs no
// clearing: Upload writes the gutter as well as the image.
void TextAtlas::Empty(int page) {
    std::erase_if(entries_, [page](const auto& kv) { return kv.second.page == page; });
    Page& p = pages_[page];
    p.shelfY = p.shelfHeight = p.cursorX = 0;
    p.live = 0;
}

void TextAtlas::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.lastUsed < frame_ - kStaleFrames) {
            // live counts the entries on a page and has to fall with each one erased. The room of
            // a single string is not reused; a page is filled again only once it is empty.
            --pages_[it->second.page].live;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // A page whose strings have all gone is free to fill again.
    for (Page& p : pages_)
        if (p.live == 0) p.shelfY = p.shelfHeight = p.cursorX = 0;
}

// The glyphs' coverage and the shadow's margins and blur, at the size it was drawn.
struct TextAtlas::Image {
    Fonts::Raster r;
    int pixelSize = 0;
    int blur = 0, drop = 0, margin = 0;
    int w = 0, h = 0;  // with the margin
};

namespace {
constexpr int kLimit = TextAtlas::kPageSize - 2;  // an image and its gutter fit a page
}

// Returns null for Get to pass on, and logs only the first time, as a label may be asked for every
// frame.
const TextEntry* TextAtlas::TooLong(std::size_t bytes) {
    if (!longReported_) log::Error("text: a string of " + std::to_string(bytes) + " bytes is too long to draw; it is left out");
    longReported_ = true;
    return nullptr;
}

// Longer than a page: drawn smaller, and scaled up where it is shown. Measured first, so
// that a runaway string is refused before it is drawn at all.
int TextAtlas::FitSize(std::string_view text, int pixelSize, bool bold) {
    // The extra tenth covers measuring error, the half size the shadow's margins: at size 20 they
    // take 8 of the 10 pixels added.
    const Vec2 measured = fonts_.Measure(text, static_cast<float>(pixelSize), bold) * 1.1f + Vec2(pixelSize * 0.5f);
    if (measured.x > kLimit || measured.y > kLimit) {
        const float fit = std::min(kLimit / measured.x, kLimit / measured.y);
        // Too small to read; 0 makes Get refuse the string.
        if (pixelSize * fit < 4) return 0;
        pixelSize = static_cast<int>(pixelSize * fit);
    }
    return pixelSize;
}

// True means drawn, not that it fits: after the third try the image may still exceed kLimit, so
// Get checks again.
bool TextAtlas::Draw(std::string_view text, int pixelSize, bool bold, int lineAlign, Image& out) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!fonts_.Render(text, pixelSize, bold, lineAlign, out.r)) return false;
        ++rasterised_;
        // The shadow: a blurred copy a little lower, inside a margin around the text.
        out.pixelSize = pixelSize;
        out.blur = std::max(1, pixelSize / 14);
        out.drop = std::max(1, pixelSize / 18);
        // Two blurs spread the shadow by twice the radius and the drop moves it down, so the
        // margin holds it whole with a pixel to spare. Size 56 gives blur 4, drop 3 and margin 12.
        out.margin = out.blur * 2 + out.drop + 1;
        out.w = out.r.width + 2 * out.margin;
        out.h = out.r.height + 2 * out.margin;
        if (out.w <= kLimit && out.h <= kLimit) break;
        // Longer than a page even so (the measure was short): smaller again.
        const float fit = std::min(static_cast<float>(kLimit) / out.w, static_cast<float>(kLimit) / out.h) * 0.97f;
        pixelSize = std::max(4, static_cast<int>(pixelSize * fit));
    }
    return true;
}

void TextAtlas::AddPage() {
    Page p;
    p.height = pages_.empty() ? kFirstPageHeight : kPageSize;
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, kPageSize, p.height, 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
    // The page has a single level, so GL's default mipmapped filter would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    pages_.push_back(p);
}

// A free spot on a page: on one in use, on a new page, or on the page used longest ago
// that is tall enough (emptied first), unless this frame drew from it.
int TextAtlas::FindRoom(int w, int h, int& x, int& y) {
    for (int i = 0; i < pageCount(); ++i)
        if (Place(pages_[i], w, h, x, y)) return i;
    if (pageCount() < kMaxPages) {
        AddPage();
        if (Place(pages_.back(), w, h, x, y)) return pageCount() - 1;
    }
    int oldest = -1;
    // Pages used this frame are passed over, as emptying one would drop entries that Get has
    // already handed out in this frame.
    for (int i = 0; i < pageCount(); ++i)
        if (pages_[i].lastUsed < frame_ && h <= pages_[i].height &&
            (oldest < 0 || pages_[i].lastUsed < pages_[oldest].lastUsed))
            oldest = i;
    if (oldest < 0) return -1;
    Empty(oldest);
    return Place(pages_[oldest], w, h, x, y) ? oldest : -1;
}

// Red: the glyphs; green: the shadow. One empty texel of gutter all round.
void TextAtlas::Upload(int page, int x, int y, const Image& im) {
    const Fonts::Raster& r = im.r;
    const int w = im.w, h = im.h, margin = im.margin, gw = w + 2, gh = h + 2;
    std::vector<float> shadow(static_cast<std::size_t>(w) * h, 0.0f);
    // The coverage goes in shifted down by the drop. The drop is smaller than the margin, so the
    // last row stays inside the image.
    for (int yy = 0; yy < r.height; ++yy)
        for (int xx = 0; xx < r.width; ++xx)
            shadow[static_cast<std::size_t>(yy + margin + im.drop) * w + xx + margin] = r.coverage[static_cast<std::size_t>(yy) * r.width + xx] / 255.0f;
    // Blurring twice gives a falloff that tapers instead of a flat box.
    Blur(shadow, w, h, im.blur);
    Blur(shadow, w, h, im.blur);
    // The zeros make the gutter, so linear filtering at an image's edge blends with empty texels
    // and not with the neighbouring string.
    scratch_.assign(static_cast<std::size_t>(gw) * gh * 2, 0);
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx) {
            std::uint8_t* px = &scratch_[(static_cast<std::size_t>(yy + 1) * gw + xx + 1) * 2];
            const int tx = xx - margin, ty = yy - margin;
            if (tx >= 0 && ty >= 0 && tx < r.width && ty < r.height) px[0] = r.coverage[static_cast<std::size_t>(ty) * r.width + tx];
            // Strengthened, then capped before it becomes a byte: 0.5 gives 204, and 0.7 would
            // pass 1 and gives 255.
            px[1] = static_cast<std::uint8_t>(std::min(1.0f, shadow[static_cast<std::size_t>(yy) * w + xx] * 1.6f) * 255.0f + 0.5f);
        }
    }
    glBindTexture(GL_TEXTURE_2D, pages_[page].texture);
    // Rows are two bytes a texel and unpadded: with gw = 5 a row is 10 bytes, where GL's default
    // alignment would step 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, gw, gh, GL_RG, GL_UNSIGNED_BYTE, scratch_.data());
}

const TextEntry* TextAtlas::Get(std::string_view text, int pixelSize, bool bold, int lineAlign) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, kMaxPixelSize);
    // Reduced to three values so that equal alignments share a key, where they become '0', '1' and
    // '2'.
    lineAlign = lineAlign < 0 ? -1 : lineAlign > 0 ? 1 : 0;
    std::string key(text);
    // Separates the text from the size: without it "a1" at 20 and "a" at 120 would both begin
    // "a120".
    key += '\x1f';
    key += std::to_string(pixelSize);
    key += bold ? 'b' : 'r';
    key += static_cast<char>('1' + lineAlign);
    if (auto it = entries_.find(key); it != entries_.end()) {
        // The page is marked as well as the entry, which keeps FindRoom from emptying it this
        // frame.
        it->second.lastUsed = frame_;
        pages_[it->second.page].lastUsed = frame_;
        return &it->second;
    }

    // The key keeps the size asked for, so the same request is found next time even when the
    // string is drawn smaller; the entry's pixelSize tells the size drawn.
    pixelSize = FitSize(text, pixelSize, bold);
    if (pixelSize == 0) return TooLong(text.size());
    Image im;
    if (!Draw(text, pixelSize, bold, lineAlign, im)) return nullptr;
    if (im.w > kLimit || im.h > kLimit) return TooLong(text.size());
    int x = 0, y = 0;
    const int page = FindRoom(im.w + 2, im.h + 2, x, y);
    if (page < 0) {
        if (!fullReported_) log::Error("text: too much text in one frame for the atlas; some labels are not drawn");
        fullReported_ = true;
        return nullptr;
    }
    Upload(page, x, y, im);

    TextEntry e;
    e.page = page;
    // Steps over the gutter to the image. width and height include the shadow's margin, while
    // boxWidth and boxHeight are the text alone.
    e.x = x + 1;
    e.y = y + 1;
    e.width = im.w;
    e.height = im.h;
    e.margin = im.margin;
    e.boxWidth = im.r.width;
    e.boxHeight = im.r.height;
    e.pixelSize = im.pixelSize;
    e.lastUsed = frame_;
    pages_[page].lastUsed = frame_;
    ++pages_[page].live;
    // Added only now, since FindRoom may have erased entries to make room.
    return &entries_.emplace(std::move(key), e).first->second;
}

}  // namespace rw
