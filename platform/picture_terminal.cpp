// Mode 4 on a real terminal: pictures as sixel or kitty graphics images, or as
// Unicode symbols in character cells, and the choice between them.
#include "picture_terminal.h"
#include "platform.h"

#include "cp437.h"
#include "font8x8.h"

#include <chafa.h>
#include <sixel.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// ---- the picture -----------------------------------------------------------

const char *picture_presentation_name(picture_presentation p)
{
    // These names are also matched by pictures_from_environment and parse_learnt_pictures, so a
    // changed name changes what both accept.
    switch (p) {
    case picture_presentation::sixel: return "sixel";
    case picture_presentation::kitty: return "kitty";
    default: return "symbols";
    }
}

// A byte holds several pixels of two bits. cga_offset finds the byte, the shift brings the pixel's
// bits to the bottom, and the mask leaves a colour from 0 to 3.
int cga_pixel(const unsigned char *cga, int x, int y) { return (cga[cga_offset(x, y)] >> cga_shift(x)) & 3; }

// Draws the grid's characters into a copy of the video memory, so the caller's picture stays as it
// is, then unpacks the copy to one colour index a byte. cga must have 16384 readable bytes.
void compose_picture(const unsigned char *cga, const unsigned char *grid, unsigned char *pixels)
{
    unsigned char memory[16384];
    memcpy(memory, cga, sizeof memory);
    for (int row = 0; row < PICTURE_GRID_ROWS; row++)
        for (int col = 0; col < PICTURE_GRID_COLS; col++) {
            unsigned char ch = grid[row * PICTURE_GRID_COLS + col];
            // A grid cell of 0 holds no character and lets the picture show through; a space is
            // not 0 and is drawn like the rest.
            if (ch) cga_draw_char(memory, row, col, ch, 3);
        }
    for (int y = 0; y < PICTURE_HEIGHT; y++)
        for (int x = 0; x < PICTURE_WIDTH; x++) pixels[y * PICTURE_WIDTH + x] = static_cast<unsigned char>(cga_pixel(memory, x, y));
}

// Finds the palette entry with the smallest sum of squared differences over the three channels. On
// a tie the lower index wins, because only a strictly smaller distance replaces the best.
int snap_to_cga(uint32_t rgb)
{
    int best = 0;
    // A negative distance means that nothing has been compared yet, so entry 0 is taken first
    // whatever its distance.
    long best_distance = -1;
    for (int i = 0; i < 4; i++) {
        long d = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            long c = static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((cga_palette[i] >> shift) & 0xFF);
            d += c * c;
        }
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

// ---- Unicode symbols -------------------------------------------------------

// The intense colours as foregrounds; a background has only the eight dim ones.
const unsigned char symbol_foreground[4] = {0, 11, 13, 15};
// Each background is its foreground less 8: 11 becomes 3, 13 becomes 5 and 15 becomes 7, while
// black stays 0.
const unsigned char symbol_background[4] = {0, 3, 5, 7};

namespace {

// Builds the canvas on the first call and keeps it for the rest of the run, so the symbol map and
// the configuration are set up once.
ChafaCanvas *symbol_canvas()
{
    static ChafaCanvas *canvas = nullptr;
    if (canvas) return canvas;
    // One thread: the picture is small, and the programs stay single-threaded.
    chafa_set_n_threads(1);
    ChafaSymbolMap *map = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                                                   CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_BORDER |
                                                                   CHAFA_SYMBOL_TAG_DIAGONAL));
    // A wide symbol would cover two columns, but each symbol_cell stands for exactly one.
    chafa_symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_WIDE);
    ChafaCanvasConfig *config = chafa_canvas_config_new();
    // 80 by 25 cells of 8x16 pixels make 640x400, the size of the doubled picture that
    // picture_symbols draws, so each cell is matched against its own pixels without scaling.
    chafa_canvas_config_set_geometry(config, 80, 25);
    chafa_canvas_config_set_cell_geometry(config, 8, 16);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_work_factor(config, 0.5f);
    chafa_canvas_config_set_symbol_map(config, map);
    canvas = chafa_canvas_new(config);
    // The canvas keeps what it needs of the configuration and the map, so the references held here
    // can go.
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(map);
    return canvas;
}

}  // namespace

// Fills 80 x 25 = 2000 cells, row by row. A character in the grid takes precedence over whatever
// the picture shows in its place.
void picture_symbols(const unsigned char *cga, const unsigned char *grid, symbol_cell *cells)
{
    // The picture doubled with nearest neighbour: 8x16 source pixels a cell.
    constexpr int W = PICTURE_WIDTH * 2, H = PICTURE_HEIGHT * 2;
    // The buffer is kept between calls, as is the canvas, so two calls must not run at the same
    // time.
    static std::vector<unsigned char> rgba(W * H * 4);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Halving both coordinates repeats each picture pixel as a 2x2 block: columns 6 and 7
            // both read picture column 3.
            uint32_t c = cga_palette[cga_pixel(cga, x / 2, y / 2)];
            unsigned char *p = &rgba[(y * W + x) * 4];
            p[0] = static_cast<unsigned char>(c >> 16);
            p[1] = static_cast<unsigned char>(c >> 8);
            p[2] = static_cast<unsigned char>(c);
            p[3] = 255;
        }
    ChafaCanvas *canvas = symbol_canvas();
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), W, H, W * 4);
    for (int row = 0; row < 25; row++)
        for (int col = 0; col < 80; col++) {
            symbol_cell &cell = cells[row * 80 + col];
            // A grid column spans two terminal columns: 10 and 11 both read grid column 5. The
            // character goes into the even one and a blank into the odd one.
            unsigned char ch = grid[row * PICTURE_GRID_COLS + col / 2];
            if (ch) {
                // the text cell: its character, then a blank
                cell = {col % 2 == 0 ? cp437_to_unicode[ch] : U' ', symbol_foreground[3], 0, false};
                // Text cells are finished here, so the symbol chosen for the pixels beneath them
                // is never asked for.
                continue;
            }
            char32_t symbol = chafa_canvas_get_char_at(canvas, col, row);
            gint fg_rgb = 0, bg_rgb = 0;
            chafa_canvas_get_colors_at(canvas, col, row, &fg_rgb, &bg_rgb);
            // The library returns free RGB values. Snapped back to the four picture colours they
            // can be compared and used as indices into the two colour tables.
            int fg = snap_to_cga(static_cast<uint32_t>(fg_rgb)), bg = snap_to_cga(static_cast<uint32_t>(bg_rgb));
            // Blank and full block show one colour only.
            if (symbol == U' ') fg = bg;
            // Colour the symbol does not show is dropped, so such a cell ends up in the
            // single-colour case below.
            if (symbol == U'\u2588') bg = fg;
            if (fg == bg) {
                // One colour only: black becomes a blank, the others a full block, because a
                // foreground can be intense while a background would show the dim colour.
                cell = {fg ? U'\u2588' : U' ', symbol_foreground[fg], 0, false};
            } else if (fg == 0) {
                // black on a colour: the colour in front, in reverse video, so
                // that it is the intense one
                cell = {symbol, symbol_foreground[bg], 0, true};
            } else {
                // Two colours other than black, or a colour on black: the foreground is intense
                // and the background dim.
                cell = {symbol, symbol_foreground[fg], symbol_background[bg], false};
            }
        }
}

// ---- pixel protocols -------------------------------------------------------

void scale_picture(const unsigned char *pixels, unsigned char *out, int width, int height)
{
    // The source column of each output column is worked out once and reused for every row. At
    // width 640, output column 5 reads picture column 5 * 320 / 640 = 2. Neither width nor height
    // may be 0 when there is anything to scale.
    std::vector<int> source_x(static_cast<size_t>(width));
    for (int x = 0; x < width; x++) source_x[static_cast<size_t>(x)] = static_cast<int>(static_cast<long>(x) * PICTURE_WIDTH / width);
    for (int y = 0; y < height; y++) {
        // The division has to come before the multiplication by PICTURE_WIDTH, since it rounds
        // down to a whole source row. At height 400, y = 5 gives row 5 * 200 / 400 = 2, hence
        // offset 640; the other order could land in the middle of a row.
        const unsigned char *line = pixels + static_cast<long>(y) * PICTURE_HEIGHT / height * PICTURE_WIDTH;
        unsigned char *o = out + static_cast<long>(y) * width;
        for (int x = 0; x < width; x++) o[x] = line[source_x[static_cast<size_t>(x)]];
    }
}

namespace {

// Text is drawn at the picture's own resolution and then scaled along with it, so both keep their
// proportions. The result holds one colour index a pixel, without padding between rows.
std::vector<unsigned char> scaled_composed(const unsigned char *cga, const unsigned char *grid, int width, int height)
{
    std::vector<unsigned char> pixels(PICTURE_WIDTH * PICTURE_HEIGHT);
    compose_picture(cga, grid, pixels.data());
    std::vector<unsigned char> scaled(static_cast<size_t>(width) * static_cast<size_t>(height));
    scale_picture(pixels.data(), scaled.data(), width, height);
    return scaled;
}

// Called by libsixel for each piece of output; priv is the string that sixel_picture passed to
// sixel_output_new.
int append_sixel(char *data, int size, void *priv)
{
    static_cast<std::string *>(priv)->append(data, static_cast<size_t>(size));
    return 0;
}

const char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const unsigned char *bytes, size_t n)
{
    std::string out;
    // Every three bytes, or a rest of one or two, become four digits: 4 bytes give (4 + 2) / 3 * 4
    // = 8.
    out.reserve((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3) {
        // Missing bytes of the last group count as zero bits. The single byte 77 gives v = 77 <<
        // 16, whose first two digits are 19 and 16, T and Q; padding makes it TQ==.
        unsigned v = bytes[i] << 16;
        if (i + 1 < n) v |= bytes[i + 1] << 8;
        if (i + 2 < n) v |= bytes[i + 2];
        out += base64_digits[(v >> 18) & 63];
        out += base64_digits[(v >> 12) & 63];
        // The third digit needs a second input byte and the fourth a third one; without them the
        // place is filled with an equals sign.
        out += i + 1 < n ? base64_digits[(v >> 6) & 63] : '=';
        out += i + 2 < n ? base64_digits[v & 63] : '=';
    }
    return out;
}

}  // namespace

// Encodes the picture with its text as one sixel string. Any libsixel failure gives an empty
// string, with whatever was allocated by then released.
std::string sixel_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette)
{
    std::vector<unsigned char> scaled = scaled_composed(cga, grid, width, height);
    std::string image;
    sixel_output_t *output = nullptr;
    sixel_dither_t *dither = nullptr;
    if (SIXEL_FAILED(sixel_output_new(&output, append_sixel, &image, nullptr))) return {};
    if (SIXEL_FAILED(sixel_dither_new(&dither, 4, nullptr))) {
        sixel_output_unref(output);
        return {};
    }
    // Four colours of three bytes each, red first, taken from palette entries laid out as
    // 0xRRGGBB.
    unsigned char rgb[12];
    for (int i = 0; i < 4; i++) {
        rgb[i * 3] = static_cast<unsigned char>(palette[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(palette[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(palette[i]);
    }
    sixel_dither_set_palette(dither, rgb);
    // The pixels are already indices into the palette just set, so libsixel has no colours to
    // choose.
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    // Prefers a short output over a quick encoding, which matters when the image travels over a
    // slow connection.
    sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_SIZE);
    SIXELSTATUS status = sixel_encode(scaled.data(), width, height, 8, dither, output);
    // Released before the status is checked, so that a failed encoding takes the same clean-up.
    sixel_dither_unref(dither);
    sixel_output_unref(output);
    if (SIXEL_FAILED(status)) return {};
    // Sixel display mode: the image at the top left of the screen, no scrolling
    // and the cursor left where it is, even on the last line.
    return "\033[?80h" + image + "\033[?80l";
}

// Packs the picture as zlib-compressed RGB and wraps it in kitty graphics sequences that also
// display it. The same image_id given to kitty_delete removes it again. Empty when the compression
// fails.
std::string kitty_picture(const unsigned char *cga, const unsigned char *grid, int width, int height,
                          const uint32_t *palette, unsigned image_id)
{
    std::vector<unsigned char> scaled = scaled_composed(cga, grid, width, height);
    std::vector<unsigned char> rgb(scaled.size() * 3);
    for (size_t i = 0; i < scaled.size(); i++) {
        uint32_t c = palette[scaled[i]];
        rgb[i * 3] = static_cast<unsigned char>(c >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(c >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(c);
    }
    // compressBound gives the largest size the result can have. compress2 then overwrites
    // packed_size with the real length, which is why the payload is made from packed_size and not
    // from packed.size().
    uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<unsigned char> packed(packed_size);
    if (compress2(packed.data(), &packed_size, rgb.data(), static_cast<uLong>(rgb.size()), 6) != Z_OK) return {};
    std::string payload = base64(packed.data(), packed_size);
    // At most 4096 bytes of payload an escape sequence; every chunk but the
    // last says more follows.
    constexpr size_t CHUNK = 4096;
    std::string out;
    char keys[160];
    for (size_t at = 0; at < payload.size() || at == 0; at += CHUNK) {
        // A payload of 10000 characters goes out as 4096, 4096 and 1808, with m=1, m=1 and m=0.
        bool more = at + CHUNK < payload.size();
        // Only the first chunk describes the image. It is stretched over 80 by 25 cells whatever
        // its size in pixels, C=1 leaves the cursor in place, and q=2 keeps the terminal from
        // replying, as a reply would arrive among the typed keys.
        if (at == 0)
            snprintf(keys, sizeof keys, "a=T,f=24,o=z,s=%d,v=%d,c=80,r=25,C=1,q=2,i=%u,m=%d", width, height, image_id,
                     more ? 1 : 0);
        else
            snprintf(keys, sizeof keys, "m=%d", more ? 1 : 0);
        out += "\033_G";
        out += keys;
        out += ';';
        // append stops at the end of the payload, so the last chunk may be shorter than CHUNK.
        out.append(payload, at, CHUNK);
        out += "\033\\";
        if (payload.empty()) break;
    }
    return out;
}

std::string kitty_delete(unsigned image_id)
{
    char s[64];
    snprintf(s, sizeof s, "\033_Ga=d,d=I,i=%u,q=2\033\\", image_id);
    return s;
}

// ---- choosing the presentation ---------------------------------------------

namespace {

// Returns a pointer into the environment's own string, or null when the name is absent. The test
// for the equals sign keeps TERM from matching TERM_PROGRAM. envp must end with a null pointer.
const char *lookup(const char *const *envp, const char *name)
{
    size_t n = strlen(name);
    for (const char *const *e = envp; *e; e++)
        if (strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
    return nullptr;
}

// Accepts a null s, so a result of lookup can be passed straight in.
bool starts_with(const char *s, const char *prefix) { return s && strncmp(s, prefix, strlen(prefix)) == 0; }
// A variable that is present but empty counts as not set.
bool set(const char *s) { return s && *s; }

}  // namespace

// Settles what the environment alone can tell and otherwise returns a guess marked to be asked.
// The order matters: a forced choice comes first, and a multiplexer is ruled out before the checks
// for the terminal, whose variables may still be inherited inside it.
picture_guess pictures_from_environment(const char *const *envp)
{
    // A value that names none of the three presentations is ignored, and detection goes on as if
    // it were absent.
    const char *forced = lookup(envp, "VOR_PICTURES");
    if (forced) {
        for (picture_presentation p : {picture_presentation::symbols, picture_presentation::sixel, picture_presentation::kitty})
            if (strcmp(forced, picture_presentation_name(p)) == 0) return {p, false, true, false};
    }
    // May be null. The strcmp calls further down rely on the test with set(term) coming before
    // them.
    const char *term = lookup(envp, "TERM");
    const char *program = lookup(envp, "TERM_PROGRAM");
    // A multiplexer between us and the terminal: its own screen has no pixels.
    if (set(lookup(envp, "TMUX")) || set(lookup(envp, "STY")) || set(lookup(envp, "ZELLIJ")) || starts_with(term, "screen") ||
        starts_with(term, "tmux"))
        return {picture_presentation::symbols, false, false, false};
    // Terminals known to have no pixel protocol, or to show an unknown escape
    // sequence as text.
    if (!set(term) || strcmp(term, "linux") == 0 || strcmp(term, "dumb") == 0 || starts_with(term, "rxvt") ||
        (program && strcmp(program, "Apple_Terminal") == 0))
        return {picture_presentation::symbols, false, false, false};
    // The terminal database: kitty graphics where it knows them for certain.
    ChafaTermInfo *info = chafa_term_db_detect(chafa_term_db_get_default(), const_cast<gchar **>(envp));
    // Detection may yield no info; both flags are then false and the variables checked below
    // decide.
    bool kitty = info && chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    bool sixel = info && chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    if (info) chafa_term_info_unref(info);
    if (kitty || set(lookup(envp, "KITTY_WINDOW_ID")) || strcmp(term, "xterm-ghostty") == 0 ||
        (program && strcmp(program, "ghostty") == 0))
        return {picture_presentation::kitty, false, false, false};
    // Everyone else answers for itself: sixel where the database expects it
    // is confirmed by attribute 4, and such a terminal is asked about kitty
    // graphics as well.
    return {picture_presentation::symbols, true, false, sixel};
}

// The device attributes request must stay last. Terminals answer in order, so once its answer is
// in, the others have either come or will not come, and picture_reply_complete can end the wait.
std::string picture_query(bool probe_kitty, bool cell_size)
{
    std::string q;
    // a 1x1 zlib-compressed RGB image, only queried: "OK" if the terminal could show it
    if (probe_kitty) q += "\033_Gi=31,s=1,v=1,a=q,t=d,f=24,o=z;eJxjYGAAAAADAAE=\033\\";
    // Asks for the size of a character cell in pixels; parse_picture_reply reads the answer.
    if (cell_size) q += "\033[16t";
    q += "\033[c";
    return q;
}

namespace {

// The parameters of the device attributes answer (ESC [ ? p ; p ... c), or
// false when it has not arrived in full.
bool device_attributes(const std::string &reply, std::vector<int> *params)
{
    size_t at = 0;
    while ((at = reply.find("\033[?", at)) != std::string::npos) {
        size_t i = at + 3;
        std::vector<int> p;
        // -1 stands for a parameter without digits, which keeps it apart from a written 0.
        int value = -1;
        for (; i < reply.size(); i++) {
            char c = reply[i];
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
                // The cap keeps a long run of digits from overflowing the int.
                if (value > 100000) value = 100000;
            } else if (c == ';') {
                p.push_back(value);
                value = -1;
            } else {
                break;
            }
        }
        // For ESC [ ? 62 ; 4 c the 62 was stored at the semicolon and the 4 is stored here, as no
        // semicolon follows it. A sequence with another final character, or one cut short, is
        // passed over and the search goes on.
        if (i < reply.size() && reply[i] == 'c') {
            p.push_back(value);
            if (params) *params = p;
            return true;
        }
        at += 3;
    }
    return false;
}

}  // namespace

bool picture_reply_complete(const std::string &reply) { return device_attributes(reply, nullptr); }

// Looks for each of the three answers by itself, so their order and any keys typed between them
// make no difference. A missing answer leaves its fields as picture_answer initialises them.
picture_answer parse_picture_reply(const std::string &reply)
{
    picture_answer a;
    std::vector<int> params;
    if (device_attributes(reply, &params)) {
        a.answered = true;
        for (size_t i = 1; i < params.size(); i++)  // the first is the terminal's class
            if (params[i] == 4) a.sixel = true;
    }
    // The id 31 is the one picture_query sends; the two must agree. The prefix is 8 characters
    // long, hence the g + 8 below.
    size_t g = reply.find("\033_Gi=31;");
    if (g != std::string::npos) {
        size_t end = reply.find("\033\\", g);
        // Only the exact text OK counts; an error message, or an answer without its terminator,
        // means no kitty graphics.
        a.kitty = end != std::string::npos && reply.compare(g + 8, end - g - 8, "OK") == 0;
    }
    size_t t = reply.find("\033[6;");
    if (t != std::string::npos) {
        int h = 0, w = 0;
        // The terminal reports the height before the width. Sizes outside 1 to 999 are dropped.
        if (sscanf(reply.c_str() + t, "\033[6;%d;%dt", &h, &w) == 2 && h > 0 && w > 0 && h < 1000 && w < 1000) {
            a.cell_width = w;
            a.cell_height = h;
        }
    }
    return a;
}

// A terminal that offers both gets kitty graphics; one that answered nothing gets symbols.
picture_presentation pictures_from_answer(const picture_answer &answer)
{
    if (answer.kitty) return picture_presentation::kitty;
    if (answer.sixel) return picture_presentation::sixel;
    return picture_presentation::symbols;
}

namespace {

// The cell size the terminal reported or an earlier program passed on, 0 while unknown.
// detect_pictures writes it, and picture_cell_pixels falls back on it.
int answered_cell_width = 0, answered_cell_height = 0;


// Divides the window's pixel size by its columns and rows, rounding down: 1285 pixels over 80
// columns give 16. Many terminals leave the pixel fields at 0, which counts as a failure here.
bool window_cell_pixels(int fd, int *width, int *height)
{
    struct winsize ws;
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || !ws.ws_col || !ws.ws_row || !ws.ws_xpixel || !ws.ws_ypixel) return false;
    *width = ws.ws_xpixel / ws.ws_col;
    *height = ws.ws_ypixel / ws.ws_row;
    return *width > 0 && *height > 0;
}

// Sends the query with the terminal in raw mode and collects what comes back
// until the device attributes have arrived or the time is up.
std::string ask_terminal(int in_fd, int out_fd, const std::string &query, int timeout_ms)
{
    struct termios saved;
    // Fails when in_fd is no terminal; nothing is sent then and the reply is empty.
    if (tcgetattr(in_fd, &saved) != 0) return {};
    struct termios raw = saved;
    // With ICANON the answer would be held back until a newline, which it never contains, and with
    // ECHO it would show up on the screen.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // With both values 0 a read returns at once with whatever is there; the waiting is left to
    // poll, which knows the time left.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // TCSANOW does not discard pending input, so keys typed earlier end up in the reply, where
    // keys_in_reply finds them.
    tcsetattr(in_fd, TCSANOW, &raw);
    std::string reply;
    if (picture_write(out_fd, query)) {
        // One deadline covers the whole exchange; pieces that trickle in do not extend it.
        long long deadline = clock_monotonic_ms() + timeout_ms;
        // The size limit ends the loop when input keeps flowing without a complete answer in it.
        while (!picture_reply_complete(reply) && reply.size() < 4096) {
            long long left = deadline - clock_monotonic_ms();
            if (left <= 0) break;
            struct pollfd p = {in_fd, POLLIN, 0};
            int n = poll(&p, 1, static_cast<int>(left));
            // A signal only interrupts the wait; the next round works out the remaining time
            // afresh.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || !(p.revents & POLLIN)) break;
            char buffer[256];
            ssize_t got = read(in_fd, buffer, sizeof buffer);
            if (got <= 0) break;
            reply.append(buffer, static_cast<size_t>(got));
        }
    }
    // Every way out of the loop, and a failed write too, comes through here, so the terminal gets
    // its own settings back.
    tcsetattr(in_fd, TCSANOW, &saved);
    return reply;
}

}  // namespace

namespace {

// Keys pressed while a query was running. detect_pictures adds them, and picture_typed_keys hands
// them over.
std::string typed_during_query;

// The end of an answer ESC <introducer> ... <final> that starts at at (after
// its introducer), its parameters being digits and semicolons; npos when the
// answer is not complete.
size_t answer_end(const std::string &reply, size_t at, char final)
{
    while (at < reply.size() && ((reply[at] >= '0' && reply[at] <= '9') || reply[at] == ';')) at++;
    // For ESC [ 6 ; 16 ; 8 t and a start at 4, the scan stops at the t at index 8 and returns 9,
    // the first position after the answer.
    return at < reply.size() && reply[at] == final ? at + 1 : std::string::npos;
}

}  // namespace

// Removes the complete answers and keeps all other bytes in order: an a, the answer ESC [ ? 62 ; 4
// c and a b leave ab. The three forms skipped here match the three requests of picture_query, so a
// new request needs its own case.
std::string keys_in_reply(const std::string &reply)
{
    std::string keys;
    for (size_t at = 0; at < reply.size();) {
        size_t end = std::string::npos;
        if (reply.compare(at, 3, "\033[?") == 0)
            end = answer_end(reply, at + 3, 'c');  // device attributes
        else if (reply.compare(at, 4, "\033[6;") == 0)
            end = answer_end(reply, at + 4, 't');  // cell size
        else if (reply.compare(at, 3, "\033_G") == 0 && reply.find("\033\\", at) != std::string::npos)
            end = reply.find("\033\\", at) + 2;  // kitty graphics
        // Where no complete answer starts, a single byte is kept and the scan moves on by one. An
        // arrow key such as ESC [ A therefore comes through whole.
        if (end != std::string::npos) {
            at = end;
        } else {
            keys += reply[at];
            at++;
        }
    }
    return keys;
}

// The swap empties the store, so the keys are handed out once and a second call returns nothing.
std::string picture_typed_keys()
{
    std::string keys;
    keys.swap(typed_during_query);
    return keys;
}

// Writes the form that parse_learnt_pictures reads back, for example "sixel 8x16", or "symbols
// 0x0" when the cell size is not known.
std::string learnt_pictures_value(picture_presentation p, int cell_width, int cell_height)
{
    char value[64];
    snprintf(value, sizeof value, "%s %dx%d", picture_presentation_name(p), cell_width, cell_height);
    return value;
}

// The three results are written only on success; a refused value leaves them untouched.
bool parse_learnt_pictures(const char *value, picture_presentation *p, int *cell_width, int *cell_height)
{
    char name[16];
    int w, h;
    char rest;
    // rest is filled only if something follows the height, so exactly 3 conversions mean a clean
    // end: "sixel 8x16" gives 3, "sixel 8x16x" gives 4 and is refused. %15s leaves room in name
    // for the terminating null.
    if (!value || sscanf(value, "%15s %dx%d%c", name, &w, &h, &rest) != 3 || w < 0 || h < 0 || w >= 1000 || h >= 1000)
        return false;
    for (picture_presentation q : {picture_presentation::symbols, picture_presentation::sixel, picture_presentation::kitty})
        if (strcmp(name, picture_presentation_name(q)) == 0) {
            *p = q;
            *cell_width = w;
            *cell_height = h;
            return true;
        }
    return false;
}

// Takes a result passed on in the environment if there is one, otherwise guesses from the
// variables and asks the terminal only where needed. It also leaves the cell size for
// picture_cell_pixels and the stray keys for picture_typed_keys, so both are to be called after
// it.
picture_presentation detect_pictures(int in_fd, int out_fd, const char *const *envp)
{
    // Settled by a program earlier in this suite run: nothing is asked again.
    picture_presentation learnt;
    if (parse_learnt_pictures(lookup(envp, PICTURES_LEARNT_VARIABLE), &learnt, &answered_cell_width, &answered_cell_height))
        return learnt;
    picture_guess guess = pictures_from_environment(envp);
    picture_presentation result = guess.presentation;
    int w, h;
    // The terminal is asked for its cell size only when the window size does not give it; w and h
    // themselves are not used further.
    bool need_cell_size = !window_cell_pixels(out_fd, &w, &h);
    // Every terminal answers the device attributes at once; the time-out only
    // guards against one that never does. Over a remote login the answer takes
    // the round trip, and one arriving late would be read as typed keys.
    int timeout_ms = set(lookup(envp, "SSH_CONNECTION")) ? 500 : 100;
    std::string reply;
    if (guess.ask) {
        reply = ask_terminal(in_fd, out_fd, picture_query(guess.probe_kitty, need_cell_size), timeout_ms);
        picture_answer answer = parse_picture_reply(reply);
        result = pictures_from_answer(answer);
        answered_cell_width = answer.cell_width;
        answered_cell_height = answer.cell_height;
    } else if (result == picture_presentation::sixel && need_cell_size) {
        // Sixel without a question to ask means it was forced. Only the cell size is wanted, so
        // the answer cannot change the presentation.
        reply = ask_terminal(in_fd, out_fd, picture_query(false, true), timeout_ms);
        picture_answer answer = parse_picture_reply(reply);
        answered_cell_width = answer.cell_width;
        answered_cell_height = answer.cell_height;
    }
    // When nothing was asked the reply is empty and this adds nothing.
    typed_during_query += keys_in_reply(reply);
    // Puts the outcome into this process's environment, replacing an older value, for programs
    // that inherit it to find at the top of this function.
    setenv(PICTURES_LEARNT_VARIABLE, learnt_pictures_value(result, answered_cell_width, answered_cell_height).c_str(), 1);
    return result;
}

// Always gives a usable size: the window's own figures first, then the answered ones, and 8x16
// when neither lies within the limits below.
void picture_cell_pixels(int fd, int *width, int *height)
{
    *width = 8;
    *height = 16;
    int w = 0, h = 0;
    if (!window_cell_pixels(fd, &w, &h)) {
        // Overwrites both values, as a failed window_cell_pixels may already have stored one that
        // is 0.
        w = answered_cell_width;
        h = answered_cell_height;
    }
    // a cell size no terminal has would make an image of gigabytes
    if (w >= 2 && w <= 64 && h >= 4 && h <= 128) {
        *width = w;
        *height = h;
    }
}

// True once every byte has been taken. After false, part of the bytes may already have gone out.
bool picture_write(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so each round carries on from done.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // A non-blocking descriptor is full: wait up to a second for room rather than spin.
            // The result of poll is not needed, as the next write shows whether there is room.
            struct pollfd p = {fd, POLLOUT, 0};
            poll(&p, 1, 1000);
        } else if (!(n < 0 && errno == EINTR)) {
            // Any other error, or a write that takes nothing, ends the attempt; an interrupted
            // write is simply repeated.
            return false;
        }
    }
    return true;
}
