#include "figures.h"
#include "source_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

int rounded(double v) { return static_cast<int>(std::lround(v)); }

struct point {
    int x, y;
};

// A dotted line from (x, y), just beside a label, to the nearest point of a
// curve, stopping short of the curve.
void leader(picture &p, int x, int y, const std::vector<point> &curve, int colour)
{
    double best = HUGE_VAL;
    point to = {x, y};
    for (const point &c : curve) {
        double d = std::hypot(c.x - x, c.y - y);
        if (d < best) best = d, to = c;
    }
    if (best < 4) return;
    double gap = 3 / best;
    draw_line(p, x, y, rounded(to.x + (x - to.x) * gap), rounded(to.y + (y - to.y) * gap), colour, 1, 1, 1, 1);
}

// ---- figure 1 ---------------------------------------------------------------

constexpr double LAST_HOUR = 96;  // the last sample

double model_shape(double absorb, double clear, double hour)
{
    // Blood level for a release rate of 1: during the patch the skin fills up
    // towards 1/absorb and the blood towards 1/clear; afterwards both empty.
    if (std::fabs(absorb - clear) < 1e-9 * clear) absorb = clear * (1 + 1e-6);
    auto worn = [&](double t, double &skin, double &blood) {
        skin = (1 - std::exp(-absorb * t)) / absorb;
        blood = (1 - std::exp(-clear * t)) / clear - (std::exp(-absorb * t) - std::exp(-clear * t)) / (clear - absorb);
    };
    double skin, blood;
    if (hour <= 0) return 0;
    if (hour <= PATCH_HOURS) {
        worn(hour, skin, blood);
        return blood;
    }
    worn(PATCH_HOURS, skin, blood);
    double u = hour - PATCH_HOURS;
    return blood * std::exp(-clear * u) +
           absorb * skin * (std::exp(-absorb * u) - std::exp(-clear * u)) / (clear - absorb);
}

// Least squares for given rates: the level is proportional to the release rate,
// so the best release rate follows directly.
double best_release(double absorb, double clear, const std::vector<double> &hours, const std::vector<double> &levels,
                    double *squares)
{
    double gy = 0, gg = 0;
    for (size_t i = 0; i < hours.size(); i++) {
        double g = model_shape(absorb, clear, hours[i]);
        gy += g * levels[i];
        gg += g * g;
    }
    double release = gg > 0 ? gy / gg : 0;
    if (squares) {
        double sum = 0;
        for (size_t i = 0; i < hours.size(); i++) {
            double d = release * model_shape(absorb, clear, hours[i]) - levels[i];
            sum += d * d;
        }
        *squares = sum;
    }
    return release;
}

// ---- figure 2 ---------------------------------------------------------------

constexpr double SECOND_RADIATION_CONSTANT = 1.438777e8;  // hc/k in angstrom kelvin
constexpr double WIEN_CONSTANT = 2.897772e7;              // angstrom kelvin

// The axis: with u = log10(wavelength / 5000), x = 96.31 + 332.78 u - 84.88 u^2,
// the least-squares fit to the middles of the labels of row 20 ("5000" at
// x 80-111, "7000" 128-159, "10000" 168-207, "15000" 216-255): each tick stands
// within a pixel of its label's middle. The labels are not spaced quite
// logarithmically, so the axis is close to logarithmic, a little compressed
// towards the long wavelengths; it spans about 3500 to 26000 angstroms.
constexpr double SPECTRUM_X0 = 96.31, SPECTRUM_X1 = 332.78, SPECTRUM_X2 = -84.88;
constexpr int SPECTRUM_LEFT = 44;    // the intensity axis
constexpr int SPECTRUM_RIGHT = 292;  // the end of the wavelength axis
constexpr int SPECTRUM_BASE = 155;   // intensity 0

// ---- figure 3 ---------------------------------------------------------------

// The headings "INNER OUTER" stand at columns 9 and 21 of rows 2 and 11: each
// word is 5 cells (40 pixels) wide, OUTER starts 6 cells after INNER.
constexpr int DIAGRAM_HEADING_COLUMN[2] = {9, 21};
constexpr int DIAGRAM_HEADING_ROW[2] = {2, 11};
constexpr int BAR_WIDTH = 12;  // a cell and a half
constexpr int BAR_ROWS = 5;    // of text cells

void solid_bar(picture &p, const bar_box &b) { fill_rect(p, b.x0, b.y0, b.x1, b.y1, CYAN); }

void dotted_bar(picture &p, const bar_box &b)
{
    // A dotted outline and rows of dots inside: the same bar, drawn as dots.
    for (int x = b.x0; x <= b.x1; x++)
        for (int y = b.y0; y <= b.y1; y++) {
            bool edge = x == b.x0 || x == b.x1 || y == b.y0 || y == b.y1;
            bool dot = edge ? (x + y) % 2 == 0 : (x - b.x0) % 3 == 0 && (y - b.y0) % 3 == 0;
            if (dot) set_pixel(p, x, y, MAGENTA);
        }
}

// ---- the logo ---------------------------------------------------------------

void ellipse(picture &p, double cx, double cy, double rx, double ry, double angle, int colour, int pen)
{
    double c = std::cos(angle), s = std::sin(angle);
    int px = 0, py = 0;
    for (int i = 0; i <= 720; i++) {
        double t = i * M_PI / 360;
        double ex = rx * std::cos(t), ey = ry * std::sin(t);
        int x = rounded(cx + ex * c - ey * s), y = rounded(cy + ex * s + ey * c);
        if (i) draw_line(p, px, py, x, y, colour, pen, pen);
        px = x, py = y;
    }
}

void disc(picture &p, double cx, double cy, double r, int colour)
{
    for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; y++)
        for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; x++)
            if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) set_pixel(p, x, y, colour);
}

}  // namespace

// ---- figure 1 -------------------------------------------------------------------

bool read_level_tables(const std::string &passage_path, level_tables &tables, std::string &error)
{
    std::vector<std::string> lines;
    if (!read_lines(passage_path, lines, error)) return false;
    tables = level_tables{};
    bool peak = false, peak_hour = false, fall_hour = false;
    for (const std::string &line : lines) {
        std::vector<std::string> cells = table_cells(line);
        std::vector<double> values;
        if (cells.size() == 1 + DRUGS && all_numbers(cells, 0, values)) {
            tables.hours.push_back(values[0]);
            for (int d = 0; d < DRUGS; d++) tables.levels[d].push_back(values[1 + d]);
        } else if (cells.size() == 1 + DRUGS && all_numbers(cells, 1, values)) {
            const std::string &name = cells[0];
            double *row = nullptr;
            if (name.rfind("Peak level", 0) == 0) row = tables.peak, peak = true;
            if (name.rfind("Hour of peak", 0) == 0) row = tables.peak_hour, peak_hour = true;
            if (name.rfind("Hour level fell", 0) == 0) row = tables.fall_hour, fall_hour = true;
            if (row)
                for (int d = 0; d < DRUGS; d++) row[d] = values[d];
        }
    }
    if (tables.hours.size() < 5) {
        error = passage_path + ": no table of hours and the levels of drugs A-D";
        return false;
    }
    tables.summary = peak || peak_hour || fall_hour;
    if (tables.summary && !(peak && peak_hour && fall_hour)) {
        error = passage_path + ": the table of peak level, hour of peak and hour the level fell to 5 mg/l lacks a row";
        return false;
    }
    return true;
}

double patch_level(const patch_model &m, double hour) { return m.release * model_shape(m.absorb, m.clear, hour); }

patch_model fit_patch_model(const std::vector<double> &hours, const std::vector<double> &levels)
{
    // A pattern search over the logarithms of the two rates: a coarse grid
    // first, then ever smaller steps around the best point.
    double best_a = 0, best_c = 0, best = HUGE_VAL;
    for (double la = -2.5; la <= 1.0; la += 0.05)
        for (double lc = -2.5; lc <= 0.5; lc += 0.05) {
            double squares;
            best_release(std::pow(10, la), std::pow(10, lc), hours, levels, &squares);
            if (squares < best) best = squares, best_a = la, best_c = lc;
        }
    for (double step = 0.025; step > 1e-7;) {
        double next_a = best_a, next_c = best_c;
        for (int i = -1; i <= 1; i++)
            for (int j = -1; j <= 1; j++) {
                double squares;
                best_release(std::pow(10, best_a + i * step), std::pow(10, best_c + j * step), hours, levels,
                             &squares);
                if (squares < best) best = squares, next_a = best_a + i * step, next_c = best_c + j * step;
            }
        if (next_a == best_a && next_c == best_c) step /= 2;
        best_a = next_a, best_c = next_c;
    }
    // Blood levels alone cannot tell the two rates apart (the curve is the same
    // with them exchanged); the faster one is taken as the skin's.
    double absorb = std::pow(10, best_a), clear = std::pow(10, best_c);
    if (absorb < clear) std::swap(absorb, clear);
    return {best_release(absorb, clear, hours, levels, nullptr), absorb, clear};
}

double model_peak_hour(const patch_model &m)
{
    double best_hour = 0, best = -1;
    for (double t = 0; t <= 200; t += 0.01) {
        double v = patch_level(m, t);
        if (v > best) best = v, best_hour = t;
    }
    return best_hour;
}

double model_fall_hour(const patch_model &m, double level)
{
    double t = model_peak_hour(m), before = patch_level(m, t);
    if (before < level) return t;
    for (; t <= 500; t += 0.01) {
        double v = patch_level(m, t + 0.01);
        if (v < level) return t + 0.01 * (before - level) / (before - v);
        before = v;
    }
    return HUGE_VAL;
}

double drug_hour_x(double hour) { return 88 + 2 * hour; }
double drug_level_y(double level) { return 147 - 1.6 * level; }

void draw_drug_levels(picture &p, const patch_model models[DRUGS])
{
    const int x0 = rounded(drug_hour_x(0)), y0 = rounded(drug_level_y(0));
    const int x_end = rounded(drug_hour_x(LAST_HOUR));

    // Axes: levels up to 85 mg/l, hours to 99.
    draw_line(p, x0, rounded(drug_level_y(85)), x0, y0, WHITE);
    draw_line(p, x0, y0, rounded(drug_hour_x(99)), y0, WHITE);
    for (int level = 5; level <= 80; level += 5) {
        int y = rounded(drug_level_y(level));
        draw_line(p, x0 - (level % 10 ? 2 : 4), y, x0 - 1, y, WHITE);
    }
    for (int hour = 6; hour <= LAST_HOUR; hour += 6) {
        int x = rounded(drug_hour_x(hour));
        draw_line(p, x, y0 + 1, x, y0 + (hour % 12 ? 2 : 4), WHITE);
    }
    // The label row of the hours stops at 72 and blanks the cells after it, up
    // to "hours"; 84 and 96 go on the row above it, centred under their ticks
    // with a row of black between (so that they read as text, not drawing).
    for (int hour : {84, 96}) {
        char number[8];
        snprintf(number, sizeof number, "%d", hour);
        draw_text(p, rounded(drug_hour_x(hour)) - 8, y0 + 6, number, WHITE);
    }
    // The minimum effective level, 5 mg/l.
    int y5 = rounded(drug_level_y(5));
    draw_line(p, x0 + 2, y5, x_end, y5, WHITE, 1, 1, 1, 2);

    // The curves, one point every pixel (half an hour), drawn two pixels wide.
    // Their names need no leader lines: A stands above and right of its peak,
    // B, C and D just above theirs, and each letter of row 17 on the 5 mg/l line
    // where its curve crosses it.
    static const int colour[DRUGS] = {CYAN, MAGENTA, CYAN, MAGENTA};
    for (int d = 0; d < DRUGS; d++) {
        int px = x0, py = y0;
        for (int x = x0; x <= x_end; x++) {
            double hour = (x - x0) / 2.0;
            int y = rounded(drug_level_y(patch_level(models[d], hour)));
            if (y > y0 - 1) y = y0 - 1;  // a level near 0 runs along the axis, not on it
            draw_line(p, px, py, x, y, colour[d], 2, 1);
            px = x, py = y;
        }
    }
}

// ---- figure 2 -------------------------------------------------------------------

bool read_star_table(const std::string &passage_path, std::vector<star_curve> &stars, std::string &error)
{
    std::vector<std::string> lines;
    if (!read_lines(passage_path, lines, error)) return false;
    stars.clear();
    for (const std::string &line : lines) {
        std::vector<std::string> cells = table_cells(line);
        std::vector<double> values;
        if (cells.size() == 3 && all_numbers(cells, 0, values)) stars.push_back({values[0], values[1], values[2]});
    }
    if (stars.empty()) {
        error = passage_path + ": no table of temperature, wavelength of peak and height of peak";
        return false;
    }
    return true;
}

double wien_peak_wavelength(double temperature) { return WIEN_CONSTANT / temperature; }

double planck_relative(double wavelength, double temperature)
{
    auto radiance = [&](double w) {
        double x = SECOND_RADIATION_CONSTANT / (w * temperature);
        return std::pow(x, 5) / std::expm1(x);  // proportional to w^-5 / (e^(hc/wkT) - 1)
    };
    return radiance(wavelength) / radiance(wien_peak_wavelength(temperature));
}

double spectrum_x(double wavelength)
{
    double u = std::log10(wavelength / 5000);
    return SPECTRUM_X0 + SPECTRUM_X1 * u + SPECTRUM_X2 * u * u;
}

double spectrum_wavelength(double x)
{
    // The root on the rising side of the parabola, whose top (u = 1.96) lies
    // far beyond the chart.
    double u = (-SPECTRUM_X1 + std::sqrt(SPECTRUM_X1 * SPECTRUM_X1 - 4 * SPECTRUM_X2 * (SPECTRUM_X0 - x))) /
               (2 * SPECTRUM_X2);
    return 5000 * std::pow(10, u);
}

double intensity_y(double intensity) { return SPECTRUM_BASE - 4.8 * intensity; }

void draw_spectra(picture &p, const std::vector<star_curve> &stars)
{
    const int left = SPECTRUM_LEFT, right = SPECTRUM_RIGHT, base = SPECTRUM_BASE;
    const int violet = rounded(spectrum_x(VISIBLE_FROM)), red = rounded(spectrum_x(VISIBLE_TO));

    // Axes: intensity up to 26, wavelength across the chart.
    draw_line(p, left, rounded(intensity_y(26)), left, base, WHITE);
    draw_line(p, left, base, right, base, WHITE);
    for (int level = 5; level <= 25; level += 5) {
        int y = rounded(intensity_y(level));
        draw_line(p, left - 4, y, left - 1, y, WHITE);
    }
    // A short tick every 1000 angstroms, so that a wavelength between two
    // labels (12000, say) can be read off without guessing the spacing.
    for (int w = 4000; w <= 20000; w += 1000) {
        bool labelled = w == 5000 || w == 7000 || w == 10000 || w == 15000;
        int x = rounded(spectrum_x(w));
        draw_line(p, x, base + 1, x, base + (labelled ? 4 : 2), WHITE);
    }

    // The bands along the top (row 3): ultraviolet and infrared dotted, the
    // visible band solid, with marks at its two ends; below them the two ends
    // carried down the chart as dotted lines.
    for (int x = left; x <= right; x++) {
        bool visible = x > violet && x < red;
        for (int y = 26; y <= 29; y++)
            if (visible || (x + y) % 2 == 0) set_pixel(p, x, y, visible ? CYAN : MAGENTA);
    }
    for (int x : {violet, red}) {
        draw_line(p, x, 24, x, 31, WHITE);
        draw_line(p, x, 41, x, base - 1, WHITE, 1, 1, 1, 3);
    }

    // The curves: Planck's law, each scaled to its height on the chart.
    static const int colour[3] = {CYAN, WHITE, MAGENTA};
    for (size_t s = 0; s < stars.size(); s++) {
        std::vector<point> curve;
        int px = 0, py = 0;
        for (int x = left + 1; x <= right; x++) {
            double intensity = stars[s].height * planck_relative(spectrum_wavelength(x), stars[s].temperature);
            int y = rounded(intensity_y(intensity));
            if (y > base - 1) y = base - 1;
            if (x > left + 1) draw_line(p, px, py, x, y, colour[s % 3], 2, 1);
            curve.push_back({x, y});
            px = x, py = y;
        }
        // The names stand on black, clear of every curve, each joined to its own
        // by a dotted line (a leader drawn solid would read as part of a
        // curve): "6000 K" (row 10 from column 8) under the rising side of its
        // curve, between it and the 4000 K curve, the leader rising from its
        // top; "4000 K" (row 8 from column 23) above the falling side of its
        // curve, the leader from the corner before the 4; "2000 K" (row 12 from
        // column 32) above the tail of its curve, the leader from under the K.
        if (stars[s].temperature == 6000) leader(p, 8 * 10 + 4, 8 * 10 - 2, curve, colour[s % 3]);
        if (stars[s].temperature == 4000) leader(p, 8 * 23 - 2, 8 * 8 + 7, curve, colour[s % 3]);
        if (stars[s].temperature == 2000) leader(p, 8 * 37 + 3, 8 * 13 + 1, curve, colour[s % 3]);
    }
}

// ---- figure 3 -------------------------------------------------------------------

namespace {

// One line of the question that describes a diagram: a choice "F  Diagram F:
// INNER solid (bacterium); OUTER dotted (host cell)", or the same description
// standing alone on a line of an explanation, "Diagram F: INNER ... (host
// cell)." (when the choices name the diagrams only). False for any other line.
struct diagram_choice {
    char letter, named;
    std::string style[2], source[2];  // INNER, OUTER
};

bool parse_choice(const std::string &line, diagram_choice &c)
{
    size_t at = 0;
    auto literal = [&](const char *text) {
        size_t n = strlen(text);
        if (line.compare(at, n, text) != 0) return false;
        at += n;
        return true;
    };
    auto letter = [&](char &out) {
        if (at >= line.size() || !strchr("FGHJ", line[at])) return false;
        out = line[at++];
        return true;
    };
    auto word_until = [&](const char *end, std::string &out) {
        size_t stop = line.find(end, at);
        if (stop == std::string::npos || stop == at) return false;
        out = line.substr(at, stop - at);
        at = stop;
        return true;
    };
    bool named = literal("Diagram ") ? letter(c.named) && (c.letter = c.named, true)
                                     : letter(c.letter) && literal("  Diagram ") && letter(c.named);
    return named && literal(": INNER ") && word_until(" (", c.style[0]) && literal(" (") &&
           word_until(")", c.source[0]) && literal("); OUTER ") && word_until(" (", c.style[1]) && literal(" (") &&
           word_until(")", c.source[1]) && literal(")") &&
           (trimmed(line.substr(at)).empty() || trimmed(line.substr(at)) == ".");
}

}  // namespace

bool read_diagram_choices(const std::string &question_path, membrane_diagram diagrams[DIAGRAMS], std::string &error)
{
    std::vector<std::string> lines;
    if (!read_lines(question_path, lines, error)) return false;
    static const char letters[DIAGRAMS + 1] = "FGHJ";
    bool found[DIAGRAMS] = {};
    for (const std::string &line : lines) {
        diagram_choice c;
        if (!parse_choice(line, c)) continue;
        int d = static_cast<int>(strchr(letters, c.letter) - letters);
        std::string name(1, c.letter);
        if (c.named != c.letter) {
            error = question_path + ": choice " + name + " describes diagram " + std::string(1, c.named);
            return false;
        }
        membrane_origin origin[2];
        for (int half = 0; half < 2; half++) {
            const std::string &style = c.style[half];
            if (style != "solid" && style != "dotted") {
                error = question_path + ": diagram " + name + " has a \"" + style + "\" bar, not solid or dotted";
                return false;
            }
            origin[half] = style == "solid" ? FROM_BACTERIUM : FROM_HOST;
            const char *expected = style == "solid" ? "bacterium" : "host cell";
            if (c.source[half] != expected) {
                error = question_path + ": diagram " + name + " calls a " + style + " bar \"" + c.source[half] +
                        "\", not \"" + expected + "\"";
                return false;
            }
        }
        if (found[d] && (diagrams[d].inner != origin[0] || diagrams[d].outer != origin[1])) {
            error = question_path + ": diagram " + name + " is described in two ways";
            return false;
        }
        diagrams[d] = {letters[d], origin[0], origin[1]};
        found[d] = true;
    }
    for (int d = 0; d < DIAGRAMS; d++)
        if (!found[d]) {
            error = question_path + ": no line describing diagram " + std::string(1, letters[d]);
            return false;
        }
    return true;
}

bar_box membrane_bar(int diagram, bool outer)
{
    int column = DIAGRAM_HEADING_COLUMN[diagram % 2] + (outer ? 6 : 0);
    int centre2 = 2 * (8 * column) + 39;  // twice the middle of the 5-cell word
    int x0 = (centre2 - (BAR_WIDTH - 1)) / 2;
    int y0 = 8 * (DIAGRAM_HEADING_ROW[diagram / 2] + 2);
    return {x0, y0, x0 + BAR_WIDTH - 1, y0 + 8 * BAR_ROWS - 1};
}

void draw_diagrams(picture &p, const membrane_diagram diagrams[DIAGRAMS])
{
    for (int d = 0; d < DIAGRAMS; d++) {
        // A frame around the two bars, just right of the diagram's letter, with a
        // dotted line between the INNER half and the OUTER half.
        bar_box inner = membrane_bar(d, false), outer = membrane_bar(d, true);
        int x0 = inner.x0 - 6, x1 = outer.x1 + 6, y0 = inner.y0 - 4, y1 = inner.y1 + 5;
        draw_line(p, x0, y0, x1, y0, WHITE);
        draw_line(p, x0, y1, x1, y1, WHITE);
        draw_line(p, x0, y0, x0, y1, WHITE);
        draw_line(p, x1, y0, x1, y1, WHITE);
        int middle = (inner.x1 + outer.x0) / 2;
        draw_line(p, middle, y0 + 2, middle, y1 - 2, WHITE, 1, 1, 1, 2);
    }
    for (int d = 0; d < DIAGRAMS; d++)
        for (int half = 0; half < 2; half++) {
            bar_box b = membrane_bar(d, half == 1);
            membrane_origin origin = half ? diagrams[d].outer : diagrams[d].inner;
            if (origin == FROM_BACTERIUM)
                solid_bar(p, b);
            else
                dotted_bar(p, b);
        }
}

// ---- the logo -------------------------------------------------------------------

void draw_atom(picture &p)
{
    // Three orbits about a nucleus, an electron at an end of each, the three a
    // third of a turn apart.
    const double cx = LOGO_ATOM_X, cy = LOGO_ATOM_Y, rx = 50, ry = 17;
    for (int i = 0; i < 3; i++) ellipse(p, cx, cy, rx, ry, i * M_PI / 3, CYAN, 2);
    disc(p, cx, cy, 8, MAGENTA);
    for (int i = 0; i < 3; i++) {
        double a = i * M_PI / 3 + (i == 1 ? 0 : M_PI);
        disc(p, cx + rx * std::cos(a), cy + rx * std::sin(a), 4, WHITE);
    }
}

void draw_logo(picture &p)
{
    draw_atom(p);
    // The name, from the font drawn large, with a shadow; under it a rule and
    // what the suite is for. Nothing in the top 8 or bottom 8 lines, which a
    // line feed at the bottom row of the screen scrolls away.
    draw_text(p, 136 + 3, 54 + 3, "VOR", MAGENTA, 6);
    draw_text(p, 136, 54, "VOR", WHITE, 6);
    draw_text(p, 48 + 2, 136 + 2, "SCIENCE", MAGENTA, 4);
    draw_text(p, 48, 136, "SCIENCE", CYAN, 4);
    draw_line(p, 56, 173, 263, 173, MAGENTA);
    draw_text(p, 88, 180, "REASONING PRACTICE", WHITE);
}
