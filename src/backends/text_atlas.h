#pragma once
// Text for the UI: strings rasterised with SDL2_ttf (DejaVu Sans, regular and bold)
// into shared atlas pages, one entry per string, pixel size, weight and line
// alignment, so that a whole screen of labels draws from one texture.
//
// Each entry holds two channels: red is the glyphs' coverage, green a soft, blurred
// copy a little below them, which the UI shader turns into a drop shadow of any
// colour. Lines break at "\n" and are aligned left, centred or right among
// themselves.
//
// The cache is bounded: a few pages at most; when they are full the page used
// least recently (and not in this frame) is emptied, and entries unused for a while
// are swept so that their page can be emptied and filled again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/math.h"

typedef struct _TTF_Font TTF_Font;

namespace rw {

// The DejaVu fonts through SDL2_ttf. Opened on first use; when a font cannot be
// opened one clear line is logged and every call answers "no text".
class Fonts {
public:
    static constexpr const char* kDefaultFolder = "/usr/share/fonts/truetype/dejavu";
    static constexpr const char* kRegular = "DejaVuSans.ttf";
    static constexpr const char* kBold = "DejaVuSans-Bold.ttf";

    // `folder` empty: $RAINWAND_FONT_DIR if set, else the Debian folder.
    explicit Fonts(std::string folder = {});
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    bool Available();
    const std::string& error() const { return error_; }

    struct Raster {
        int width = 0, height = 0;  // the text's box: widest line, line skip per line
        std::vector<std::uint8_t> coverage;  // width x height, top row first
    };
    // Lines split at '\n', each placed left (-1), centred (0) or right (1) in the box.
    bool Render(std::string_view text, int pixelSize, bool bold, int lineAlign, Raster& out);
    // Width and height of the box at `pixelSize` (measured once per string and
    // weight, at a reference size, and scaled).
    Vec2 Measure(std::string_view text, float pixelSize, bool bold);

private:
    TTF_Font* Font(bool bold, int pixelSize);

    std::string folder_;
    std::string error_;
    bool tried_ = false;
    bool ok_ = false;
    bool ttfStarted_ = false;
    TTF_Font* fonts_[2] = {nullptr, nullptr};
    int sizes_[2] = {0, 0};
    std::unordered_map<std::string, Vec2> measured_;
};

// Where one rasterised string lies in the atlas.
struct TextEntry {
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // the whole image, shadow margin included
    int margin = 0;                           // from the image's edge to the text box
    int boxWidth = 0, boxHeight = 0;          // the text box (see Fonts::Raster)
    int pixelSize = 0;
    long long lastUsed = 0;
};

class TextAtlas {
public:
    static constexpr int kPageSize = 2048;  // a page's width, and the height of all but the first
    // The driver clears a texture as it makes it (nearly 5 ms for a whole page on one
    // core of a software rasteriser); the menu's text fits in a quarter of one.
    static constexpr int kFirstPageHeight = kPageSize / 4;
    static constexpr int kMaxPages = 4;
    static constexpr int kMaxPixelSize = 400;
    static constexpr long long kStaleFrames = 600;  // unused this long: swept

    explicit TextAtlas(Fonts& fonts);
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    // Once per frame, before any Get.
    void BeginFrame();
    // The entry for the string (rasterised now if it is not cached), or null for
    // empty text, no fonts, or an atlas full of this frame's text.
    const TextEntry* Get(std::string_view text, int pixelSize, bool bold, int lineAlign);
    GLuint PageTexture(int page) const { return pages_[page].texture; }
    int PageHeight(int page) const { return pages_[page].height; }

    Fonts& fonts() { return fonts_; }
    std::size_t entryCount() const { return entries_.size(); }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    long long rasterised() const { return rasterised_; }  // strings drawn by SDL_ttf so far
    long long frame() const { return frame_; }

private:
    struct Page {
        GLuint texture = 0;
        int height = kPageSize;
        int shelfY = 0, shelfHeight = 0, cursorX = 0;
        long long lastUsed = -1;
        int live = 0;  // entries in the map that point here
    };
    struct Image;  // a string drawn with its shadow margin, ready for a page
    // The steps of Get.
    int FitSize(std::string_view text, int pixelSize, bool bold);  // 0: too long to draw
    bool Draw(std::string_view text, int pixelSize, bool bold, int lineAlign, Image& out);
    int FindRoom(int w, int h, int& x, int& y);  // the page, or -1: every page holds this frame's text
    void AddPage();
    void Upload(int page, int x, int y, const Image& image);
    const TextEntry* TooLong(std::size_t bytes);
    bool Place(Page& page, int w, int h, int& x, int& y);
    void Empty(int page);
    void Sweep();

    Fonts& fonts_;
    std::vector<Page> pages_;
    std::unordered_map<std::string, TextEntry> entries_;
    std::vector<std::uint8_t> scratch_;
    long long frame_ = 0;
    long long rasterised_ = 0;
    bool fullReported_ = false;
    bool longReported_ = false;
};

}  // namespace rw
