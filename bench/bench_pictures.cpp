// How well each set of symbols draws the shipped pictures on a real terminal,
// and how long the symbol presentation takes.
//
//   bench_pictures CONTENT_DIR --screens DIR   the pictures as a terminal gets them
//   bench_pictures CONTENT_DIR --score DIR     scores the screenshots of them
//   bench_pictures CONTENT_DIR [--runs N] [--chafa PATH]   the speed
//
// --screens writes, for the eight figures (with the labels the programs write
// over them) and the logo, at the picture areas of an 80x25, a 120x40 and a
// 200x60 terminal, in each symbol set, the cells as UTF-8 with colour escapes
// (NAME.txt), for bench/xterm_shot.sh to show in xterm and take a screenshot of
// (NAME.ppm, the picture area only). --score compares each screenshot with the
// picture scaled to the same pixels, the cells under labels left out:
//   cells drawn  of the cells over lit pixels of a colour, the share that show
//                ink of that colour (a line that breaks up loses cells);
//   lit near     of the picture's lit pixels, the share with ink of the same
//                colour on the screen within about one picture pixel;
//   ink true     of the screen's ink pixels, the share with a lit pixel of the
//                same colour in the picture within about one picture pixel.
// The totals are the means over the nine pictures, and over the eight figures.
// The speed: one symbol picture at 200x60, beside the chafa command on the same
// picture as a PNG at the same size and symbols.
#include "bench/shipped_pictures.h"
#include "platform/picture_terminal.h"
#include "tools/cga.h"
#include "tools/png.h"
#include "testing/temp_dir.h"

#include <chafa.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using shipped::figure;
using shipped::figures;
using shipped::grid_text;
using shipped::labels_of;
using shipped::sizes;
const symbol_set sets[] = {symbol_set::blocks, symbol_set::braille, symbol_set::sextants};

// The chafa command's names for the symbols of each set.
const char *chafa_symbols(symbol_set s)
{
    switch (s) {
    case symbol_set::braille: return "space+braille";
    case symbol_set::sextants: return "space+solid+sextant+half";
    default: return "space+solid+block+border+diagonal";
    }
}

struct image {
    int width = 0, height = 0;
    std::vector<unsigned char> colour;  // the nearest of the four, a pixel
};

// A binary PPM (P6, 8 bits), each pixel snapped to the nearest picture colour.
bool read_ppm(const std::string &path, image &img)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    // the header: P6, width, height, the largest value, each maybe after comments
    int fields[3] = {0, 0, 0};
    bool ok = fgetc(f) == 'P' && fgetc(f) == '6';
    for (int i = 0; ok && i < 3; i++) {
        int c = fgetc(f);
        while (c == '#' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            if (c == '#')
                while (c != '\n' && c != EOF) c = fgetc(f);
            c = fgetc(f);
        }
        ungetc(c, f);
        ok = fscanf(f, "%d", &fields[i]) == 1;
    }
    img.width = fields[0];
    img.height = fields[1];
    ok = ok && fields[2] == 255 && img.width > 0 && img.height > 0 && fgetc(f) != EOF;
    if (ok) {
        std::vector<unsigned char> rgb(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 3);
        ok = fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
        img.colour.resize(rgb.size() / 3);
        for (size_t i = 0; ok && i < img.colour.size(); i++)
            img.colour[i] = static_cast<unsigned char>(
                snap_to_cga(static_cast<uint32_t>(rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2])));
    }
    fclose(f);
    return ok;
}

struct scores {
    long lit_cells = 0, lit_cells_drawn = 0, lit = 0, lit_near = 0, ink = 0, ink_true = 0;
};

double share(long a, long b) { return b ? 100.0 * static_cast<double>(a) / static_cast<double>(b) : 0.0; }

// The three figures of a picture, in percent.
struct figures3 {
    double drawn, near, truth;
};
figures3 percent(const scores &s)
{
    return {share(s.lit_cells_drawn, s.lit_cells), share(s.lit_near, s.lit), share(s.ink_true, s.ink)};
}

scores measure(const picture &pic, const grid_text &text, const image &shot, int rows, int cols)
{
    const int W = shot.width, H = shot.height, cw = W / cols, ch = H / rows;
    const int radius = std::max(1, (W + 319) / 320);  // about one picture pixel
    std::vector<unsigned char> want(static_cast<size_t>(W) * static_cast<size_t>(H));
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            want[static_cast<size_t>(y * W + x)] = static_cast<unsigned char>(get_pixel(pic, x * 320 / W, y * 200 / H));
    std::vector<bool> label_cell(static_cast<size_t>(rows * cols), false);
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 40; c++)
            if (text.grid[r * 40 + c])
                for (int y = grid_row_start(r, rows); y < grid_row_start(r + 1, rows); y++)
                    for (int x = grid_column_start(c, cols); x < grid_column_start(c + 1, cols); x++)
                        label_cell[static_cast<size_t>(y * cols + x)] = true;
    auto near = [&](const std::vector<unsigned char> &img, int x, int y, unsigned char colour) {
        for (int dy = -radius; dy <= radius; dy++)
            for (int dx = -radius; dx <= radius; dx++) {
                int xx = x + dx, yy = y + dy;
                if (xx >= 0 && yy >= 0 && xx < W && yy < H && img[static_cast<size_t>(yy * W + xx)] == colour) return true;
            }
        return false;
    };
    scores s;
    for (int row = 0; row < rows; row++)
        for (int col = 0; col < cols; col++) {
            if (label_cell[static_cast<size_t>(row * cols + col)]) continue;
            bool want_colour[4] = {}, shown_colour[4] = {};
            for (int y = row * ch; y < row * ch + ch; y++)
                for (int x = col * cw; x < col * cw + cw; x++) {
                    want_colour[want[static_cast<size_t>(y * W + x)]] = true;
                    shown_colour[shot.colour[static_cast<size_t>(y * W + x)]] = true;
                }
            for (int c = 1; c < 4; c++)
                if (want_colour[c]) {
                    s.lit_cells++;
                    if (shown_colour[c]) s.lit_cells_drawn++;
                }
            for (int y = row * ch; y < row * ch + ch; y++)
                for (int x = col * cw; x < col * cw + cw; x++) {
                    unsigned char w = want[static_cast<size_t>(y * W + x)], d = shot.colour[static_cast<size_t>(y * W + x)];
                    if (w) {
                        s.lit++;
                        if (near(shot.colour, x, y, w)) s.lit_near++;
                    }
                    if (d) {
                        s.ink++;
                        if (near(want, x, y, d)) s.ink_true++;
                    }
                }
        }
    return s;
}

// The cells as a terminal gets them, with 16-colour escapes.
std::string screen_bytes(const std::vector<symbol_cell> &cells, int rows, int cols)
{
    std::string out;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            const symbol_cell &x = cells[static_cast<size_t>(r * cols + c)];
            char esc[48];
            // the text colours in the terminal's order, bright ones as a
            // 16-colour terminal shows them (not through bold)
            static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
            int fg = (x.fg & 8 ? 90 : 30) + ansi[x.fg & 7];
            snprintf(esc, sizeof esc, "\033[0;%d;%dm%s", fg, 40 + ansi[x.bg & 7], x.reverse ? "\033[7m" : "");
            out += esc;
            char32_t ch = x.ch;
            if (ch < 0x80) {
                out += static_cast<char>(ch);
            } else if (ch < 0x800) {
                out += static_cast<char>(0xC0 | (ch >> 6));
                out += static_cast<char>(0x80 | (ch & 0x3F));
            } else if (ch < 0x10000) {
                out += static_cast<char>(0xE0 | (ch >> 12));
                out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (ch & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (ch >> 18));
                out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (ch & 0x3F));
            }
        }
        out += "\033[0m";
        if (r + 1 < rows) out += "\r\n";
    }
    return out;
}

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall time of one run of the chafa command, its output thrown away.
double chafa_run_ms(const std::string &chafa, const std::vector<std::string> &args)
{
    fflush(stdout);
    double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(chafa.c_str()));
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(chafa.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return now_ms() - start;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: bench_pictures CONTENT_DIR [--screens DIR | --score DIR | --runs N --chafa PATH]\n");
        return 2;
    }
    std::string content = argv[1], screens, score, chafa = "/usr/bin/chafa";
    int runs = 20;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--runs") == 0) runs = atoi(argv[i + 1]);
        if (strcmp(argv[i], "--screens") == 0) screens = argv[i + 1];
        if (strcmp(argv[i], "--score") == 0) score = argv[i + 1];
        if (strcmp(argv[i], "--chafa") == 0) chafa = argv[i + 1];
    }

    if (!screens.empty() || !score.empty()) {
        if (!score.empty())
            printf("Symbol sets on the shipped pictures in a real terminal (percent; the cells under labels left out)\n\n"
                   "%-12s %-9s %-9s %11s %11s %11s\n",
                   "picture", "terminal", "symbols", "cells drawn", "lit near", "ink true");
        figures3 total[3][3] = {}, figure_total[3][3] = {};
        for (const figure &f : figures) {
            picture pic{};
            if (!read_picture_file(content + "/" + f.file, pic)) {
                fprintf(stderr, "bench_pictures: cannot read %s/%s\n", content.c_str(), f.file);
                return 1;
            }
            grid_text text = labels_of(f);
            for (size_t z = 0; z < 3; z++) {
                screen_area area = picture_area(sizes[z].rows, sizes[z].cols, 8, 16);
                char term[16];
                snprintf(term, sizeof term, "%dx%d", sizes[z].cols, sizes[z].rows);
                for (size_t k = 0; k < 3; k++) {
                    char name[96];
                    snprintf(name, sizeof name, "%s-%s-%s-%dx%d", f.file, term, symbol_set_name(sets[k]), area.cols,
                             area.rows);
                    if (!screens.empty()) {
                        std::vector<symbol_cell> cells(static_cast<size_t>(area.rows * area.cols));
                        picture_symbols(pic.memory, text.grid, text.starts, sets[k], area.rows, area.cols, cells.data());
                        std::string bytes = screen_bytes(cells, area.rows, area.cols);
                        FILE *out = fopen((screens + "/" + name + ".txt").c_str(), "wb");
                        if (!out || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
                            fprintf(stderr, "bench_pictures: cannot write %s/%s.txt\n", screens.c_str(), name);
                            return 1;
                        }
                        fclose(out);
                        continue;
                    }
                    image shot;
                    if (!read_ppm(score + "/" + name + ".ppm", shot)) {
                        fprintf(stderr, "bench_pictures: no screenshot %s/%s.ppm\n", score.c_str(), name);
                        continue;
                    }
                    figures3 p = percent(measure(pic, text, shot, area.rows, area.cols));
                    for (figures3 *t : {&total[z][k], f.labels ? &figure_total[z][k] : nullptr})
                        if (t) t->drawn += p.drawn, t->near += p.near, t->truth += p.truth;
                    printf("%-12s %-9s %-9s %11.1f %11.1f %11.1f\n", f.file, term, symbol_set_name(sets[k]), p.drawn, p.near,
                           p.truth);
                }
            }
        }
        if (score.empty()) return 0;
        printf("\nMeans: all nine pictures | the eight figures\n\n%-9s %-9s %11s %11s %11s | %11s %11s %11s\n",
               "terminal", "symbols", "cells drawn", "lit near", "ink true", "cells drawn", "lit near", "ink true");
        for (size_t z = 0; z < 3; z++)
            for (size_t k = 0; k < 3; k++) {
                const figures3 &a = total[z][k], &b = figure_total[z][k];
                char term[16];
                snprintf(term, sizeof term, "%dx%d", sizes[z].cols, sizes[z].rows);
                printf("%-9s %-9s %11.1f %11.1f %11.1f | %11.1f %11.1f %11.1f\n", term, symbol_set_name(sets[k]),
                       a.drawn / 9, a.near / 9, a.truth / 9, b.drawn / 8, b.near / 8, b.truth / 8);
            }
        return 0;
    }

    // Speed at 200x60: the drug-level figure with its labels.
    picture pic{};
    read_picture_file(content + "/vors01.g2", pic);
    grid_text text = labels_of(figures[0]);
    screen_area area = picture_area(60, 200, 8, 16);
    std::vector<unsigned char> pixels(320 * 200);
    compose_picture(pic.memory, text.grid, pixels.data());
    std::vector<unsigned char> rgb(320 * 200 * 3);
    for (size_t i = 0; i < pixels.size(); i++)
        for (int c = 0; c < 3; c++) rgb[i * 3 + static_cast<size_t>(c)] = cga_rgb[pixels[i]][c];
    std::string png_path = temp_path("bench_pictures_XXXXXX");
    int fd = mkstemp(png_path.data());
    std::vector<unsigned char> png = png_file(320, 200, rgb);
    bool have_png = fd >= 0 && write(fd, png.data(), png.size()) == static_cast<ssize_t>(png.size());
    if (fd >= 0) close(fd);
    bool have_chafa = have_png && access(chafa.c_str(), X_OK) == 0;
    printf("\nOne picture in symbols at 200x60 (%dx%d cells), median of %d runs, milliseconds\n\n", area.cols, area.rows,
           runs);
    printf("%-9s %10s %10s %8s\n", "symbols", "ours", "chafa", "ratio");
    for (symbol_set set : sets) {
        std::vector<symbol_cell> cells(static_cast<size_t>(area.rows * area.cols));
        std::vector<double> ours, theirs;
        for (int r = 0; r < runs; r++) {
            double t0 = now_ms();
            picture_symbols(pic.memory, text.grid, text.starts, set, area.rows, area.cols, cells.data());
            ours.push_back(now_ms() - t0);
            if (have_chafa) {
                char size[32];
                snprintf(size, sizeof size, "%dx%d", area.cols, area.rows);
                theirs.push_back(chafa_run_ms(chafa, {"--format=symbols", "--size", size, "--stretch", "--symbols",
                                                      chafa_symbols(set), "--dither=none", "--colors=full",
                                                      "--color-extractor=median", "--preprocess=off", "--work=5",
                                                      "--font-ratio=1/2", "--animate=off", png_path}));
            }
        }
        double a = median(ours), b = have_chafa ? median(theirs) : -1;
        if (b > 0)
            printf("%-9s %10.2f %10.2f %8.2f\n", symbol_set_name(set), a, b, b / a);
        else
            printf("%-9s %10.2f %10s %8s\n", symbol_set_name(set), a, "-", "-");
    }
    unlink(png_path.c_str());
    return 0;
}
