// How the symbol presentation places the words of the pictures and how much of
// their lines it keeps, beside the pixel picture (kitty graphics, sixel) of the
// same window, for the eight figures and the logo in braille and in blocks at
// the picture areas of an 80x25, a 120x40 and a 200x60 terminal.
//
//   bench_labels CONTENT_DIR [--show NAME]
//
// Words: every word of the text grid (a run of characters between blanks, a
// new piece of text or a bar "|" ending one) and every word of the text in the
// picture's pixels. In the pixel picture a word covers the columns of its
// glyphs scaled to the window; on the symbol screen it is looked for as its
// characters, alone (no letter or digit either side), in the rows about its own.
// Its distance, in cells, is the larger of the distance across (between the
// two centres; for a number the nearer of that and the distance between the
// two right ends, as a vertical scale's number ends at its axis) and the
// distance down (between the centre of its row and the middle of its glyphs'
// rows). A word that is nowhere is counted apart ("lost").
// Lines: the picture's drawing (without the text in its pixels) as lines, each
// the pixels of one colour that lie within two pixels of each other (so a
// dotted line is one line). A line keeps a cell when that cell shows ink of
// the line's colour (a letter written there shows none; nor does a cell that
// two lines of different colours share and that shows the other's). Shown:
// the share of all the lines' cells kept, the share the worst line keeps, and
// the share that shows no ink at all ("taken": cleared, or a character there).
// --show NAME prints the screen of one picture (NAME as the table names it:
// "vors03.g2 200x60 blocks") as text, colours left out, a cell painted whole as
// a full block.
#include "bench/shipped_pictures.h"
#include "platform/cp437.h"
#include "platform/picture_terminal.h"
#include "tools/cga.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace shipped;

const symbol_set sets[] = {symbol_set::braille, symbol_set::blocks};

// A word where the pixel picture shows it: its glyphs from picture pixel x0 to
// x1 (across) and y0 to y1 (down).
struct word {
    std::u32string text;
    double x0, x1, y0, y1;
    bool number;
};

bool blank(unsigned char c) { return c == 0 || c == ' '; }

bool is_number(const std::u32string &t)
{
    bool digit = false;
    for (char32_t c : t) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!std::strchr(".,-+", static_cast<int>(c)))
            return false;
    }
    return digit;
}

void add_word(std::vector<word> &out, const std::u32string &t, double x0, double y0)
{
    if (t.empty()) return;
    out.push_back({t, x0, x0 + 8.0 * static_cast<double>(t.size()), y0, y0 + 8, is_number(t)});
}

std::vector<word> words_of(const grid_text &text, const unsigned char *cga)
{
    std::vector<word> out;
    for (int row = 0; row < PICTURE_GRID_ROWS; row++) {
        const unsigned char *line = text.grid + row * PICTURE_GRID_COLS, *starts = text.starts + row * PICTURE_GRID_COLS;
        std::u32string t;
        int first = 0;
        for (int col = 0; col <= PICTURE_GRID_COLS; col++) {
            bool end = col == PICTURE_GRID_COLS || blank(line[col]) || starts[col] || line[col] == '|' ||
                       (col > 0 && line[col - 1] == '|');
            if (end) {
                add_word(out, t, 8.0 * first, 8.0 * row);
                t.clear();
            }
            if (col < PICTURE_GRID_COLS && !blank(line[col])) {
                if (t.empty()) first = col;
                t += cp437_to_unicode[line[col]];
            }
        }
    }
    picture_text runs[32];
    int n = find_picture_text(cga, runs, 32);
    for (int i = 0; i < n; i++) {
        std::u32string t;
        int first = 0;
        for (int k = 0; k <= runs[i].length; k++) {
            char c = k < runs[i].length ? runs[i].text[k] : ' ';
            if (c == ' ') {
                add_word(out, t, runs[i].x + 8.0 * first, runs[i].y);
                t.clear();
            } else {
                if (t.empty()) first = k;
                t += static_cast<char32_t>(static_cast<unsigned char>(c));
            }
        }
    }
    return out;
}

bool alphanumeric(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The distance in cells of the word's nearest showing on the screen, or -1.
double distance_of(const word &w, const std::vector<symbol_cell> &cells, int rows, int cols)
{
    const double sx = cols / 320.0, sy = rows / 200.0;
    const double centre = (w.x0 + w.x1) / 2 * sx, right = w.x1 * sx, middle = (w.y0 + w.y1) / 2 * sy;
    const int n = static_cast<int>(w.text.size());
    double best = -1;
    for (int row = std::max(0, static_cast<int>(middle) - 4); row < std::min(rows, static_cast<int>(middle) + 5); row++)
        for (int col = 0; col + n <= cols; col++) {
            const symbol_cell *at = &cells[static_cast<size_t>(row * cols + col)];
            bool same = true;
            for (int k = 0; k < n && same; k++) same = at[k].ch == w.text[static_cast<size_t>(k)];
            if (!same || (col > 0 && alphanumeric(at[-1].ch)) || (col + n < cols && alphanumeric(at[n].ch))) continue;
            double across = std::fabs(col + n / 2.0 - centre);
            if (w.number) across = std::min(across, std::fabs(col + n - right));
            double d = std::max(across, std::fabs(row + 0.5 - middle));
            if (best < 0 || d < best) best = d;
        }
    return best;
}

// The picture's lines: for each lit pixel not in the text of the pixels, the
// number of its line (-1 for black and text).
std::vector<int> lines_of(const unsigned char *cga, int *count)
{
    constexpr int W = PICTURE_WIDTH, H = PICTURE_HEIGHT;
    std::vector<int> colour(W * H), parent(W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) colour[y * W + x] = cga_pixel(cga, x, y);
    picture_text runs[32];
    int n = find_picture_text(cga, runs, 32);
    for (int i = 0; i < n; i++)
        for (int y = runs[i].y; y < runs[i].y + 8; y++)
            for (int x = runs[i].x; x < runs[i].x + 8 * runs[i].length; x++) colour[y * W + x] = 0;
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int c = colour[y * W + x];
            if (!c) continue;
            for (int dy = 0; dy <= 2; dy++)
                for (int dx = -2; dx <= 2; dx++) {
                    int xx = x + dx, yy = y + dy;
                    if ((dy == 0 && dx <= 0) || xx < 0 || xx >= W || yy >= H || colour[yy * W + xx] != c) continue;
                    parent[root(yy * W + xx)] = root(y * W + x);
                }
        }
    std::vector<int> number(W * H, -1), line(W * H, -1);
    *count = 0;
    for (int i = 0; i < W * H; i++) {
        if (!colour[i]) continue;
        int r = root(i);
        if (number[r] < 0) number[r] = (*count)++;
        line[i] = number[r];
    }
    return line;
}

// Does the cell show ink of picture colour c? A letter or a digit shows none.
bool shows(const symbol_cell &cell, int c)
{
    int fg = -1, bg = 0;
    for (int i = 0; i < 4; i++) {
        if (symbol_foreground[i] == cell.fg) fg = i;
        if (symbol_background[i] == cell.bg) bg = i;
    }
    if (cell.ch == U' ') return cell.reverse && fg == c;  // a full cell of the colour
    if (cell.ch < 0x2500) return false;                   // a character of text
    if (cell.reverse) return bg == c || fg == c;  // its shape in the paper, the rest in the ink
    return fg == c || (cell.ch != U'\u2588' && bg == c);
}

double percent(long part, long whole) { return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 100.0; }

struct result {
    int words = 0, lost = 0;
    double max = 0, sum = 0;
    long line_cells = 0, kept = 0, taken = 0;  // taken: showing no ink at all
    double worst = 100;
};

result measure(const unsigned char *cga, const std::vector<word> &words, const std::vector<symbol_cell> &cells, int rows,
               int cols)
{
    result r;
    for (const word &w : words) {
        double d = distance_of(w, cells, rows, cols);
        if (d < 0) {
            r.lost++;
            continue;
        }
        r.words++;
        r.max = std::max(r.max, d);
        r.sum += d;
    }
    int count = 0;
    std::vector<int> line = lines_of(cga, &count);
    std::vector<long> cells_of(static_cast<size_t>(count)), kept_of(static_cast<size_t>(count));
    std::vector<int> seen(static_cast<size_t>(count), -1);
    // the picture pixels each cell is drawn from, as the symbols sample them
    for (int row = 0; row < rows; row++)
        for (int col = 0; col < cols; col++) {
            const int cell = row * cols + col;
            for (int y = row * 8; y < row * 8 + 8; y++)
                for (int x = col * 8; x < col * 8 + 8; x++) {
                    int px = x * PICTURE_WIDTH / (cols * 8), py = y * PICTURE_HEIGHT / (rows * 8);
                    int l = line[static_cast<size_t>(py * PICTURE_WIDTH + px)];
                    if (l < 0 || seen[static_cast<size_t>(l)] == cell) continue;
                    seen[static_cast<size_t>(l)] = cell;
                    cells_of[static_cast<size_t>(l)]++;
                    const symbol_cell &shown = cells[static_cast<size_t>(cell)];
                    if (shows(shown, cga_pixel(cga, px, py))) kept_of[static_cast<size_t>(l)]++;
                    if (!shows(shown, 1) && !shows(shown, 2) && !shows(shown, 3)) r.taken++;
                }
        }
    for (int l = 0; l < count; l++) {
        r.line_cells += cells_of[static_cast<size_t>(l)];
        r.kept += kept_of[static_cast<size_t>(l)];
        // a speck of a cell or two is no line
        if (cells_of[static_cast<size_t>(l)] >= 3)
            r.worst = std::min(r.worst, 100.0 * static_cast<double>(kept_of[static_cast<size_t>(l)]) /
                                            static_cast<double>(cells_of[static_cast<size_t>(l)]));
    }
    return r;
}

void print_screen(const std::vector<symbol_cell> &cells, int rows, int cols)
{
    for (int row = 0; row < rows; row++) {
        std::string line;
        for (int col = 0; col < cols; col++) {
            const symbol_cell &c = cells[static_cast<size_t>(row * cols + col)];
            append_utf8(line, c.ch == U' ' && c.reverse ? U'\u2588' : c.ch);  // a full cell as a full block
        }
        printf("%s\n", line.c_str());
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: bench_labels CONTENT_DIR [--show 'PICTURE COLSxROWS SET']\n");
        return 2;
    }
    std::string content = argv[1], show = argc > 3 && strcmp(argv[2], "--show") == 0 ? argv[3] : "";
    if (show.empty())
        printf("Words and lines of the pictures in symbols, beside the pixel picture of the same window\n"
               "(words: distance from where the pixel picture shows them, in cells; lines: percent of their cells kept)\n\n"
               "%-12s %-8s %-8s %6s %5s %6s %6s | %7s %7s %7s\n",
               "picture", "terminal", "symbols", "words", "lost", "max", "mean", "kept", "worst", "taken");
    result total[3][2] = {};
    for (const figure &f : figures) {
        picture pic{};
        if (!read_picture_file(content + "/" + f.file, pic)) {
            fprintf(stderr, "bench_labels: cannot read %s/%s\n", content.c_str(), f.file);
            return 1;
        }
        grid_text text = labels_of(f);
        std::vector<word> words = words_of(text, pic.memory);
        for (size_t z = 0; z < 3; z++) {
            screen_area area = picture_area(sizes[z].rows, sizes[z].cols, 8, 16);
            char term[16];
            snprintf(term, sizeof term, "%dx%d", sizes[z].cols, sizes[z].rows);
            for (size_t k = 0; k < 2; k++) {
                std::vector<symbol_cell> cells(static_cast<size_t>(area.rows * area.cols));
                picture_symbols(pic.memory, text.grid, text.starts, sets[k], area.rows, area.cols, cells.data());
                std::string name = std::string(f.file) + " " + term + " " + symbol_set_name(sets[k]);
                if (!show.empty()) {
                    if (name == show) print_screen(cells, area.rows, area.cols);
                    continue;
                }
                result r = measure(pic.memory, words, cells, area.rows, area.cols);
                printf("%-12s %-8s %-8s %6d %5d %6.1f %6.2f | %7.1f %7.1f %7.1f\n", f.file, term, symbol_set_name(sets[k]),
                       r.words, r.lost, r.max, r.words ? r.sum / r.words : 0.0, percent(r.kept, r.line_cells), r.worst,
                       percent(r.taken, r.line_cells));
                result &t = total[z][k];
                t.words += r.words;
                t.lost += r.lost;
                t.max = std::max(t.max, r.max);
                t.sum += r.sum;
                t.line_cells += r.line_cells;
                t.kept += r.kept;
                t.taken += r.taken;
                t.worst = std::min(t.worst, r.worst);
            }
        }
    }
    if (!show.empty()) return 0;
    printf("\nAll nine pictures\n\n%-8s %-8s %6s %5s %6s %6s | %7s %7s %7s\n", "terminal", "symbols", "words", "lost", "max",
           "mean", "kept", "worst", "taken");
    for (size_t z = 0; z < 3; z++)
        for (size_t k = 0; k < 2; k++) {
            const result &t = total[z][k];
            char term[16];
            snprintf(term, sizeof term, "%dx%d", sizes[z].cols, sizes[z].rows);
            printf("%-8s %-8s %6d %5d %6.1f %6.2f | %7.1f %7.1f %7.1f\n", term, symbol_set_name(sets[k]), t.words, t.lost, t.max,
                   t.words ? t.sum / t.words : 0.0, percent(t.kept, t.line_cells), t.worst, percent(t.taken, t.line_cells));
        }
    return 0;
}
