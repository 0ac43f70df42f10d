// vorpic: the picture tool. Draws the test's and the skill builder's figures
// from the data they show and the logo into display memory of the 320x200 four-colour mode, writes them
// in the formats the programs read, and shows any picture file as a PNG with the
// labels the programs write over it.
//
//   vorpic figure N OUTPUT [--source DIR]
//       figure 1 (drug levels), 2 (spectra) or 3 (four diagrams) as a graph
//       file; the data come from DIR (default content/src): the tables of
//       vors02.p1.txt and vors03.p1.txt and the diagrams described in q22.txt
//   vorpic skill-figure N OUTPUT [--source DIR]
//       the skill builder's figure 1 (stem cells), 2 (iodine-131), 3 (P against
//       V), 4 (the rocket) or 5 (glucose yield) as a graph file, from DIR/skill
//       (default content/src/skill): the choices of the question with "graph: 1"
//       and the tables of vorss09, vorss06, vorss10 and vorss05.p1.txt
//   vorpic logo OUTPUT
//       the logo image
//   vorpic icon OUTPUT [--scale 2|3] [--size N]
//       the logo's atom alone, as a square PNG (the desktop icon; 256x256 at
//       the default scale of 2); --size: N x N pixels, each the mean of the
//       256x256 icon's pixels it covers (the usual sizes of desktop icons)
//   vorpic png PICTURE OUTPUT [--test N | --skill N] [--question N] [--indent]
//              [--scale 2|3] [--no-prompt] [--overlay]
//       PICTURE (a logo image if it is 16384 bytes long, else a graph file) as a
//       PNG, with label set N of the test or of the skill builder, the title
//       "QUESTION #" and the question number (default 1; --indent: " QUESTION #"
//       as in the tutorial and the explanations) and the prompt of row 23;
//       --overlay draws only the characters' own pixels instead of whole cells
//   vorpic report [--source DIR]
//       the data of each figure, the models fitted to the passages' tables and
//       how the figures meet what their passages and questions say, the skill
//       builder's from DIR/skill; exit status 1 if they disagree
//   vorpic check CONTENT_DIR
//       draws every picture from CONTENT_DIR/src (and CONTENT_DIR/src/skill) and
//       lists each shipped one (vors01.g2-vors03.g2, vorss01.g1-vorss05.g1,
//       vorlogo.pic in CONTENT_DIR) that differs or is missing; writes nothing;
//       exit status 1 if any does
//
// Exit status 0 on success, 1 on a disagreement (report, check), 2 on bad use
// or a file that cannot be read or written.
#include "figures.h"
#include "png.h"
#include "skill_figures.h"
#include "source_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

namespace {

const char *const drug_names = "ABCD";

int usage()
{
    fprintf(stderr,
            "usage: vorpic figure N OUTPUT [--source DIR]\n"
            "       vorpic skill-figure N OUTPUT [--source DIR]\n"
            "       vorpic logo OUTPUT\n"
            "       vorpic icon OUTPUT [--scale 2|3] [--size N]\n"
            "       vorpic png PICTURE OUTPUT [--test N | --skill N] [--question N] [--indent]\n"
            "                  [--scale 2|3] [--no-prompt] [--overlay]\n"
            "       vorpic report [--source DIR]\n"
            "       vorpic check CONTENT_DIR\n");
    return 2;
}

int fail(const std::string &message)
{
    fprintf(stderr, "vorpic: %s\n", message.c_str());
    return 2;
}

bool failed(const std::string &message)
{
    fail(message);
    return false;
}

bool fit_drug_levels(const std::string &source, level_tables &tables, patch_model models[DRUGS], std::string &error)
{
    if (!read_level_tables(source + "/vors02.p1.txt", tables, error)) return false;
    for (int d = 0; d < DRUGS; d++) models[d] = fit_patch_model(tables.hours, tables.levels[d]);
    return true;
}

bool draw_figure(int number, const std::string &source, picture &p, std::string &error)
{
    p = picture{};
    if (number == 1) {
        level_tables tables;
        patch_model models[DRUGS];
        if (!fit_drug_levels(source, tables, models, error)) return false;
        draw_drug_levels(p, models);
        return true;
    }
    if (number == 2) {
        std::vector<star_curve> stars;
        if (!read_star_table(source + "/vors03.p1.txt", stars, error)) return false;
        draw_spectra(p, stars);
        return true;
    }
    if (number == 3) {
        membrane_diagram diagrams[DIAGRAMS];
        if (!read_diagram_choices(source + "/q22.txt", diagrams, error)) return false;
        draw_diagrams(p, diagrams);
        return true;
    }
    error = "there is no figure " + std::to_string(number) + " (1 to 3)";
    return false;
}

// ---- report ---------------------------------------------------------------------

bool problems = false;

void check(bool ok, const char *format, ...) __attribute__((format(printf, 2, 3)));
void check(bool ok, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    printf(ok ? "  ok       " : "  DIFFERS  ");
    vprintf(format, args);
    printf("\n");
    va_end(args);
    if (!ok) problems = true;
}

// The middle of a label's character c (0-based) on the picture.
double label_middle_x(const graph_label &label, int c) { return 8 * (label.column + c) + 3.5; }

// A curve's label stands 1 to CURVE_LABEL_NEAR pixels from its own curve and at
// least CURVE_LABEL_CLEAR from every other.
constexpr int CURVE_LABEL_NEAR = 6, CURVE_LABEL_CLEAR = 3, CURVE_LABEL_LIMIT = 12;

bool report_skill(const std::string &folder);

// Figure 1: the patch model fitted to each drug's levels, and its letters on the curves.
bool report_drug_levels(const std::string &source)
{
    std::string error;
    printf("Figure 1 (vors01.g2): blood levels, from the tables of %s/vors02.p1.txt\n", source.c_str());
    level_tables tables;
    patch_model models[DRUGS];
    if (!fit_drug_levels(source, tables, models, error)) return failed(error);
    printf("  model: a 24-hour patch releases the drug into the skin at a steady rate; the skin\n"
           "  passes it to the blood in proportion to what it holds (rate ka), the blood clears\n"
           "  it in proportion to its level (rate ke); fitted by least squares to Table 1\n");
    graph_label_set labels = test_graph_labels(1);
    for (int d = 0; d < DRUGS; d++) {
        const patch_model &m = models[d];
        double sum = 0, worst = 0;
        for (size_t i = 0; i < tables.hours.size(); i++) {
            double r = patch_level(m, tables.hours[i]) - tables.levels[d][i];
            sum += r * r;
            worst = std::fmax(worst, std::fabs(r));
        }
        double rms = std::sqrt(sum / tables.hours.size());
        double peak_hour = model_peak_hour(m), peak = patch_level(m, peak_hour), fall = model_fall_hour(m, 5);
        printf("  drug %c: release %.3f mg/l per hour, ka %.4f/h (half-time %.1f h), ke %.4f/h (half-life %.1f h)\n",
               drug_names[d], m.release, m.absorb, std::log(2) / m.absorb, m.clear, std::log(2) / m.clear);
        check(rms < 0.2 && worst < 0.5, "drug %c curve through Table 1: rms %.3f mg/l, largest miss %.3f mg/l",
              drug_names[d], rms, worst);
        if (tables.summary) {
            check(std::fabs(peak - tables.peak[d]) < 1, "drug %c peak %.2f mg/l; Table 2: %g", drug_names[d], peak,
                  tables.peak[d]);
            check(std::fabs(peak_hour - tables.peak_hour[d]) < 1, "drug %c peak at hour %.2f; Table 2: %g",
                  drug_names[d], peak_hour, tables.peak_hour[d]);
            check(std::fabs(fall - tables.fall_hour[d]) < 1, "drug %c falls to 5 mg/l at hour %.2f; Table 2: %g",
                  drug_names[d], fall, tables.fall_hour[d]);
        } else {
            printf("           drug %c peak %.2f mg/l at hour %.2f, falls to 5 mg/l at hour %.2f (the figure alone "
                   "shows them)\n",
                   drug_names[d], peak, peak_hour, fall);
        }
        for (int i = 0; i < labels.count; i++) {
            const graph_label &l = labels.labels[i];
            if (l.text[0] != drug_names[d] || l.text[1]) continue;
            if (l.row == 17) {
                double x = drug_hour_x(fall);
                check(std::fabs(x - label_middle_x(l, 0)) <= 4,
                      "letter %c of row 17 (x %d-%d) stands where its curve crosses 5 mg/l (x %.1f, y %.0f)",
                      drug_names[d], 8 * l.column, 8 * l.column + 7, x, drug_level_y(5));
            } else {
                double hour = (label_middle_x(l, 0) - drug_hour_x(0)) / 2, y = drug_level_y(patch_level(m, hour));
                printf("           name %c at row %d, column %d (x %d-%d, y %d-%d): its curve is at y %.0f there, "
                       "peak at x %.0f, y %.0f\n",
                       drug_names[d], l.row, l.column, 8 * l.column, 8 * l.column + 7, 8 * l.row, 8 * l.row + 7, y,
                       drug_hour_x(peak_hour), drug_level_y(peak));
            }
        }
    }
    return true;
}

// Figure 2: each star's spectrum peak against the passage, and its band.
bool report_spectra(const std::string &source)
{
    std::string error;
    printf("\nFigure 2 (vors02.g2): spectra, from Table 1 of %s/vors03.p1.txt\n", source.c_str());
    std::vector<star_curve> stars;
    if (!read_star_table(source + "/vors03.p1.txt", stars, error)) return failed(error);
    for (size_t s = 0; s < stars.size(); s++) {
        const star_curve &st = stars[s];
        double peak = wien_peak_wavelength(st.temperature);
        check(std::fabs(peak - st.peak_wavelength) / peak < 0.01,
              "%.0f K: Planck's law peaks at %.0f angstroms (x %.0f); the passage: %g; height %g units (y %.0f)",
              st.temperature, peak, spectrum_x(peak), st.peak_wavelength, st.height, intensity_y(st.height));
        if (s + 1 < stars.size())
            printf("           true peak ratio %.0f K / %.0f K: %.1f (fifth power of the temperatures)\n",
                   st.temperature, stars[s + 1].temperature, std::pow(st.temperature / stars[s + 1].temperature, 5));
    }
    printf("  axis: 3000 A at x %.0f, 4000 at %.0f, 5000 at %.0f, 7000 at %.0f, 10000 at %.0f, 15000 at %.0f, "
           "20000 at %.0f\n",
           spectrum_x(3000), spectrum_x(4000), spectrum_x(5000), spectrum_x(7000), spectrum_x(10000),
           spectrum_x(15000), spectrum_x(20000));
    for (size_t s = 0; s < stars.size(); s++) {
        double peak = wien_peak_wavelength(stars[s].temperature);
        const char *band = peak < VISIBLE_FROM ? "ultraviolet" : peak <= VISIBLE_TO ? "visible" : "infrared";
        printf("           %.0f K peaks in the %s band\n", stars[s].temperature, band);
    }
    return true;
}

// Figure 3: the bars of each diagram as its choice describes them.
bool report_membrane_diagrams(const std::string &source)
{
    std::string error;
    printf("\nFigure 3 (vors03.g2): diagrams, as %s/q22.txt describes them\n", source.c_str());
    membrane_diagram diagrams[DIAGRAMS];
    if (!read_diagram_choices(source + "/q22.txt", diagrams, error)) return failed(error);
    for (int d = 0; d < DIAGRAMS; d++) {
        bar_box inner = membrane_bar(d, false), outer = membrane_bar(d, true);
        printf("  %c): INNER %s bar x %d-%d, OUTER %s bar x %d-%d, y %d-%d\n", diagrams[d].letter,
               diagrams[d].inner == FROM_BACTERIUM ? "solid cyan (bacterium)" : "dotted magenta (host cell)", inner.x0,
               inner.x1, diagrams[d].outer == FROM_BACTERIUM ? "solid cyan (bacterium)" : "dotted magenta (host cell)",
               outer.x0, outer.x1, inner.y0, inner.y1);
    }
    return true;
}

int report(const std::string &source)
{
    bool drawn = report_drug_levels(source) && report_spectra(source) && report_membrane_diagrams(source) &&
                 report_skill(source + "/skill");
    return drawn ? (problems ? 1 : 0) : 2;
}

// ---- report: the skill builder's figures -------------------------------------------

// The pixels of each colour drawn in the cells of a label (which the label's
// characters replace).
struct cell_colours {
    int count[4] = {};
};
cell_colours under_label(const picture &p, const graph_label &l)
{
    cell_colours c;
    for (int y = 8 * l.row; y < 8 * l.row + 8; y++)
        for (int x = 8 * l.column; x < 8 * (l.column + static_cast<int>(strlen(l.text))); x++)
            c.count[get_pixel(p, x, y)]++;
    return c;
}

// Every label of the set but those listed in on_curves stands on black: nothing
// drawn there is lost under it.
void check_labels_clear(const picture &p, int set_number, const std::vector<std::string> &on_curves = {})
{
    graph_label_set set = skill_graph_labels(set_number);
    int clear = 0;
    for (int i = 0; i < set.count; i++) {
        const graph_label &l = set.labels[i];
        bool on_curve = false;
        for (const std::string &name : on_curves) on_curve = on_curve || name == l.text;
        if (on_curve) continue;
        cell_colours c = under_label(p, l);
        int drawn = c.count[1] + c.count[2] + c.count[3];
        if (drawn)
            check(false, "label \"%s\" (row %d, column %d) covers %d drawn pixels", l.text, l.row, l.column, drawn);
        else
            clear++;
    }
    check(clear == set.count - static_cast<int>(on_curves.size()), "%d labels of set %d stand on black", clear,
          set_number);
}

const graph_label *skill_label(int set_number, const char *text, int nth = 0)
{
    graph_label_set set = skill_graph_labels(set_number);
    for (int i = 0; i < set.count; i++)
        if (!strcmp(set.labels[i].text, text) && nth-- == 0) return &set.labels[i];
    return nullptr;
}

const char *cell_kind_name(blood_cell_kind kind)
{
    return kind == STEM_CELL     ? "stem cell"
           : kind == RED_CELL    ? "red cell"
           : kind == GRANULOCYTE ? "G (WBC)"
                                 : "L (WBC)";
}

// Skill figure 1: the cells of each diagram and the arrows between them.
bool report_cell_diagrams()
{
    std::string error;
    picture p{};
    printf("\nSkill figure 1 (vorss01.g1): four diagrams of stem cells and blood cells\n");
    cell_diagram diagrams[CELL_DIAGRAMS];
    if (!figure_cell_diagrams(diagrams, error)) return failed(error);
    draw_cell_diagrams(p, diagrams);
    for (const cell_diagram &d : diagrams) {
        printf("  %c):", d.letter);
        for (const cell_arrow &a : d.arrows)
            printf(" %s %s %s;", cell_kind_name(d.cells[static_cast<size_t>(a.from)].kind), a.crossed ? "-X->" : "->",
                   cell_kind_name(d.cells[static_cast<size_t>(a.to)].kind));
        printf("\n");
        for (const blood_cell &c : d.cells)
            printf("           %s at its label (row %d, column %d): circle at x %.1f, y %.1f, radius %.0f\n",
                   cell_kind_name(c.kind), c.label_row, c.label_column, c.cx, c.cy, c.r);
    }
    check_labels_clear(p, 1);

    return true;
}

// Skill figure 2: the half-life fitted to the passage's table, and the curve on
// the axis labels.
bool report_iodine_decay(const std::string &folder)
{
    std::string error;
    picture p{};
    printf("\nSkill figure 2 (vorss02.g1): decay of iodine-131, half-life %g days, against what %s/vorss09.p1.txt\n"
           "  says of it\n",
           IODINE_131_HALF_LIFE, folder.c_str());
    decay_table decay;
    if (!read_decay_table(folder + "/vorss09.p1.txt", decay, error)) return failed(error);
    const double half_life = IODINE_131_HALF_LIFE;
    if (decay.half_life > 0)
        check(std::fabs(half_life - decay.half_life) < 0.05, "half-life in the passage: %g days", decay.half_life);
    else
        printf("           no table gives a half-life for iodine-131: the curve alone shows it\n");
    if (!decay.days.empty()) {
        double worst = 0;
        for (size_t i = 0; i < decay.days.size(); i++)
            worst = std::fmax(worst, std::fabs(decay_remaining(half_life, decay.days[i]) - decay.remaining[i]));
        check(worst < 0.3, "Table 1 lies on the curve: largest miss %.3f percentage points", worst);
    } else {
        printf("           no table of the amount left: the curve alone gives it\n");
    }
    const graph_label *hundred = skill_label(2, "100"), *fifty = skill_label(2, " 50"),
                      *days = skill_label(2, " 8   16   24   32");
    check(decay_percent_y(100) >= 8 * hundred->row && decay_percent_y(100) <= 8 * hundred->row + 6,
          "100%% at y %.0f, on the digits of \"100\" (y %d-%d)", decay_percent_y(100), 8 * hundred->row,
          8 * hundred->row + 6);
    check(decay_percent_y(50) >= 8 * fifty->row && decay_percent_y(50) <= 8 * fifty->row + 6,
          "50%% at y %.0f, on the digits of \" 50\" (y %d-%d)", decay_percent_y(50), 8 * fifty->row,
          8 * fifty->row + 6);
    check(decay_percent_y(0) < 8 * days->row, "0%% at y %.0f, above the day labels (y %d on)", decay_percent_y(0),
          8 * days->row);
    for (int day = 8; day <= 32; day += 8) {
        // each label a field of two characters, " 8" "16" "24" "32", five cells apart
        int column = days->column + 5 * (day / 8 - 1);
        check(std::fabs(decay_day_x(day) - 8 * (column + 1)) < 1, "day %d at x %.0f, the middle of its label (x %d-%d)",
              day, decay_day_x(day), 8 * column, 8 * column + 15);
    }
    draw_iodine_decay(p, decay, half_life);
    check_labels_clear(p, 2);

    return true;
}

// Skill figure 3: which of the four graphs follows the measured P x V.
bool report_pv_graphs(const std::string &folder)
{
    std::string error;
    picture p{};
    printf("\nSkill figure 3 (vorss03.g1): P against V, from Table 1 of %s/vorss06.p1.txt\n", folder.c_str());
    pv_table pv;
    if (!read_pv_table(folder + "/vorss06.p1.txt", pv, error)) return failed(error);
    double k = fit_boyle_constant(pv);
    printf("  P x V fitted to Table 1: %.2f atm L\n", k);
    for (int g = 0; g < PV_GRAPHS; g++) {
        double sum = 0;
        int n = 0;
        for (size_t i = 0; i < pv.volume.size(); i++) {
            double pressure;
            if (!pv_pressure(g, k, pv.volume[i], pressure)) pressure = 10;  // off the graph: at least its top
            sum += (pressure - pv.pressure[i]) * (pressure - pv.pressure[i]);
            n++;
        }
        double rms = std::sqrt(sum / n);
        bool boyle = g == 3;
        check(boyle ? rms < 0.15 : rms > 1, "graph %c) misses Table 1 by %.2f atm (rms): %s", pv_letters[g], rms,
              boyle ? "the measured relation" : "not the measured relation");
    }
    draw_pv_graphs(p, k);
    check_labels_clear(p, 3);

    return true;
}

// Skill figure 4: the rocket's model against the passage's flight table.
bool report_rocket(const std::string &folder)
{
    std::string error;
    picture p{};
    printf("\nSkill figure 4 (vorss04.g1): the rocket, from Table 1 of %s/vorss10.p1.txt\n", folder.c_str());
    flight_table flight;
    if (!read_flight_table(folder + "/vorss10.p1.txt", flight, error)) return failed(error);
    rocket_model rocket = fit_rocket(flight);
    printf(
        "  model: launch mass %.0f kg with %.0f kg of fuel, burnt at %.3f kg/s until minute %g; exhaust\n"
        "  speed fitted to the velocities %.0f m/s (thrust %.0f N); gravity %.2f m/s^2 at the surface,\n"
        "  %.2f at 260 km; time axes 0 to %g minutes\n",
        rocket.launch_mass, rocket.fuel, rocket.burn_rate, rocket.burn_end, rocket.exhaust_speed,
        rocket.burn_rate * rocket.exhaust_speed, moon_gravity(0), moon_gravity(260), flight.span);
    double miss[3] = {};
    for (size_t i = 0; i < flight.minutes.size(); i++) {
        flight_state s = simulate_flight(rocket, flight.minutes[i]);
        miss[0] = std::fmax(miss[0], std::fabs(s.velocity - flight.velocity[i]));
        miss[1] = std::fmax(miss[1], std::fabs(s.altitude - flight.altitude[i]));
        if (!flight.fuel.empty()) miss[2] = std::fmax(miss[2], std::fabs(s.fuel - flight.fuel[i]));
    }
    check(miss[0] < 3, "velocities of Table 1 (minutes %g-%g) on the curve: largest miss %.1f m/s", flight.minutes.front(),
          flight.minutes.back(), miss[0]);
    check(miss[1] < 1.5, "altitudes of Table 1 on the curve: largest miss %.1f km", miss[1]);
    if (!flight.fuel.empty()) check(miss[2] < 0.5, "fuel of Table 1 on the line: largest miss %.1f kg", miss[2]);
    double gravity_miss = 0;
    for (size_t i = 0; i < flight.gravity.size(); i++)
        gravity_miss = std::fmax(gravity_miss, std::fabs(moon_gravity(flight.gravity_altitude[i]) - flight.gravity[i]));
    check(gravity_miss < 0.006, "the Moon's gravity of Table 2 (%zu altitudes): largest miss %.3f m/s^2",
          flight.gravity.size(), gravity_miss);
    for (int panel = 0; panel < FLIGHT_PANELS; panel++) {
        const graph_label *time = skill_label(4, "TIME  5", panel);
        double five = 8 * (time->column + 6) + 3.5;
        check(std::fabs(flight_x(panel, 5, flight.span) - five) <= 1 &&
                  flight_x(panel, flight.span, flight.span) <= CGA_WIDTH - 1 - FLIGHT_RIGHT_MARGIN,
              "panel %d: 5 minutes at x %.0f, on the \"5\" (x %.1f); %g minutes at x %.0f", panel + 1,
              flight_x(panel, 5, flight.span), five, flight.span, flight_x(panel, flight.span, flight.span));
    }
    draw_flight_panels(p, rocket, flight.span);
    check_labels_clear(p, 4);

    return true;
}

// Each curve label of skill figure 5 stands just beside its own curve, on none,
// and away from the others, so that the curves run on unbroken under their names.
void check_curve_labels(const picture &p, const std::vector<consecutive_model> &models,
                        const std::vector<std::string> &names)
{
    static const int colour[3] = {CYAN, MAGENTA, WHITE};
    for (size_t t = 0; t < models.size(); t++) {
        const graph_label *l = skill_label(5, names[t].c_str());
        if (!l) {
            check(false, "no label \"%s\" in set 5", names[t].c_str());
            continue;
        }
        int length = static_cast<int>(strlen(l->text)), own = colour_distance(p, l->row, l->column, length,
                                                                              colour[t % 3], CURVE_LABEL_LIMIT);
        int others = CURVE_LABEL_LIMIT + 1;
        for (size_t o = 0; o < models.size(); o++)
            if (o != t) others = std::min(others, colour_distance(p, l->row, l->column, length, colour[o % 3], CURVE_LABEL_LIMIT));
        check(own >= 1 && own <= CURVE_LABEL_NEAR && others >= CURVE_LABEL_CLEAR,
              "label \"%s\" (row %d, columns %d-%d) beside its own curve (%d px away), on none, the others %s%d px "
              "away", l->text, l->row, l->column, l->column + length - 1, own, others > CURVE_LABEL_LIMIT ? "over " : "",
              std::min(others, CURVE_LABEL_LIMIT));
    }
}

// Skill figure 5: the two rates fitted to each temperature's yields, and how
// they grow with temperature.
bool report_glucose_yield(const std::string &folder)
{
    std::string error;
    picture p{};
    printf("\nSkill figure 5 (vorss05.g1): glucose yield, from Table 1 and Table 2 of %s/vorss05.p1.txt\n",
           folder.c_str());
    glucose_table glucose;
    if (!read_glucose_table(folder + "/vorss05.p1.txt", glucose, error)) return failed(error);
    printf(
        "  model: cellulose -> glucose (k1) -> other compounds (k2), both first order, all the\n"
        "  cellulose able to become glucose; k2 from the glucose Table 2 leaves after 10 minutes\n"
        "  where it gives one, k1 (and any other k2) fitted to Table 1 by least squares\n");
    std::vector<consecutive_model> models;
    std::vector<std::string> names;
    for (size_t t = 0; t < glucose.temperatures.size(); t++) {
        consecutive_model m = fit_consecutive(glucose.minutes, glucose.yields[t], surviving_rate(glucose.surviving[t]));
        models.push_back(m);
        names.push_back(std::to_string(static_cast<int>(glucose.temperatures[t])));
        double sum = 0, worst_miss = 0;
        for (size_t i = 0; i < glucose.minutes.size(); i++) {
            double d = glucose_yield(m, glucose.minutes[i]) - glucose.yields[t][i];
            sum += d * d;
            worst_miss = std::fmax(worst_miss, std::fabs(d));
        }
        double peak = model_peak_minutes(m);
        printf("  %s K: k1 %.4f/min, k2 %.4f/min; peak %.1f%% at %.1f min\n", names[t].c_str(), m.k1, m.k2,
               glucose_yield(m, peak), peak);
        check(std::sqrt(sum / glucose.minutes.size()) < 1 && worst_miss < 1.5,
              "%s K curve through Table 1: rms %.2f, largest miss %.2f percentage points", names[t].c_str(),
              std::sqrt(sum / glucose.minutes.size()), worst_miss);
        // With k2 held to Table 2, the curve through Table 1 is where the two
        // experiments agree.
        if (glucose.surviving[t] > 0)
            printf("           k2 from Table 2: %g%% of the glucose left after 10 min\n", glucose.surviving[t]);
    }
    for (size_t t = 1; t < models.size(); t++) {
        double earlier = model_peak_minutes(models[t]), before = model_peak_minutes(models[t - 1]);
        check(earlier < before, "the hotter %s K peaks earlier than %s K (%.1f min against %.1f)", names[t].c_str(),
              names[t - 1].c_str(), earlier, before);
    }
    // Arrhenius: each rate grows with temperature by one activation energy
    // across both steps, and by a factor a chemist would believe.
    for (int rate = 1; rate <= 2 && models.size() == 3; rate++) {
        double k[3], ea[2];
        for (int t = 0; t < 3; t++) k[t] = rate == 1 ? models[static_cast<size_t>(t)].k1 : models[static_cast<size_t>(t)].k2;
        for (int s = 0; s < 2; s++)
            ea[s] = activation_energy(k[s], glucose.temperatures[static_cast<size_t>(s)], k[s + 1],
                                      glucose.temperatures[static_cast<size_t>(s + 1)]);
        check(ea[0] > 20 && ea[1] > 20 && std::fabs(ea[0] - ea[1]) < 0.2 * std::fmax(ea[0], ea[1]),
              "k%d grows as Arrhenius has it: x%.2f then x%.2f, an activation energy of %.0f and %.0f kJ/mol", rate,
              k[1] / k[0], k[2] / k[1], ea[0], ea[1]);
    }
    draw_glucose_yield(p, models);
    check_labels_clear(p, 5, names);
    check_curve_labels(p, models, names);
    return true;
}

bool report_skill(const std::string &folder)
{
    return report_cell_diagrams() && report_iodine_decay(folder) && report_pv_graphs(folder) &&
           report_rocket(folder) && report_glucose_yield(folder);
}

bool read_bytes(const std::string &path, std::vector<unsigned char> &bytes)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    int ch;
    while ((ch = getc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(ch));
    fclose(f);
    return true;
}

int check_shipped(const std::string &content)
{
    int differing = 0;
    for (int number = 1; number <= 5; number++) {
        picture p{};
        std::string error, name = "vorss0" + std::to_string(number) + ".g1";
        if (!draw_skill_figure(number, content + "/src/skill", p, error)) return fail(error);
        std::vector<unsigned char> shipped;
        if (!read_bytes(content + "/" + name, shipped)) {
            printf("%s/%s: missing\n", content.c_str(), name.c_str());
            differing++;
        } else if (shipped != graph_records(p)) {
            printf("%s/%s: differs from what vorpic draws now\n", content.c_str(), name.c_str());
            differing++;
        }
    }
    for (int number = 0; number <= 3; number++) {
        picture p{};
        std::string error, name;
        std::vector<unsigned char> drawn;
        if (number == 0) {
            name = "vorlogo.pic";
            draw_logo(p);
            drawn = logo_image(p);
        } else {
            name = "vors0" + std::to_string(number) + ".g2";
            if (!draw_figure(number, content + "/src", p, error)) return fail(error);
            drawn = graph_records(p);
        }
        std::vector<unsigned char> shipped;
        if (!read_bytes(content + "/" + name, shipped)) {
            printf("%s/%s: missing\n", content.c_str(), name.c_str());
            differing++;
        } else if (shipped != drawn) {
            printf("%s/%s: differs from what vorpic draws now\n", content.c_str(), name.c_str());
            differing++;
        }
    }
    return differing ? 1 : 0;
}

const char *option_value(int argc, char **argv, int &i)
{
    if (i + 1 >= argc) return nullptr;
    return argv[++i];
}

bool number_argument(const char *s, int &value)
{
    if (!s || !*s) return false;
    char *end;
    long v = strtol(s, &end, 10);
    if (*end || v < 0 || v > 9999) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

// What the command line asks for beyond the command itself.
struct options {
    std::string source = "content/src";
    std::vector<std::string> positional;
    int test_set = -1, skill_set = -1, question = 1, scale = 2, size = 0;
    bool indent = false, prompt = true, overlay = false;
};

// Reads the options after the command; false where one is unknown or its value wrong.
bool parse_options(int argc, char **argv, options &o)
{
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        const char *v;
        if (a == "--source") {
            if (!(v = option_value(argc, argv, i))) return false;
            o.source = v;
        } else if (a == "--test") {
            if (!number_argument(option_value(argc, argv, i), o.test_set)) return false;
        } else if (a == "--skill") {
            if (!number_argument(option_value(argc, argv, i), o.skill_set)) return false;
        } else if (a == "--question") {
            if (!number_argument(option_value(argc, argv, i), o.question)) return false;
        } else if (a == "--scale") {
            if (!number_argument(option_value(argc, argv, i), o.scale) || o.scale < 1 || o.scale > 4) return false;
        } else if (a == "--size") {
            if (!number_argument(option_value(argc, argv, i), o.size) || o.size < 1 || o.size > 256) return false;
        } else if (a == "--indent") {
            o.indent = true;
        } else if (a == "--no-prompt") {
            o.prompt = false;
        } else if (a == "--overlay") {
            o.overlay = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return false;
        } else {
            o.positional.push_back(a);
        }
    }
    return true;
}

// Writes a drawn figure as graph records, refusing one the programs' buffer cannot hold.
int write_records(const picture &p, const std::string &figure, const std::string &output)
{
    std::vector<unsigned char> records = graph_records(p);
    if (records.size() / 3 > static_cast<size_t>(GRAPH_RECORD_LIMIT))
        return fail(figure + " needs " + std::to_string(records.size() / 3) + " records, more than " +
                    std::to_string(GRAPH_RECORD_LIMIT));
    if (!write_file(output, records)) return fail(output + ": cannot be written");
    printf("%s: %zu records\n", output.c_str(), records.size() / 3);
    return 0;
}

// A square RGB image of side pixels made size pixels on a side: each pixel
// the mean of the pixels its square covers, in whole pixels.
std::vector<unsigned char> shrunk(const std::vector<unsigned char> &rgb, int side, int size)
{
    std::vector<unsigned char> out;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            int x0 = x * side / size, x1 = ((x + 1) * side + size - 1) / size;
            int y0 = y * side / size, y1 = ((y + 1) * side + size - 1) / size;
            for (int c = 0; c < 3; c++) {
                long sum = 0;
                for (int sy = y0; sy < y1; sy++)
                    for (int sx = x0; sx < x1; sx++) sum += rgb[3 * (static_cast<size_t>(sy) * side + sx) + c];
                long n = static_cast<long>(y1 - y0) * (x1 - x0);
                out.push_back(static_cast<unsigned char>((sum + n / 2) / n));
            }
        }
    }
    return out;
}

int write_icon(int scale, int size, const std::string &output)
{
    if (size) scale = 2;  // shrunk from the 256x256 icon
    picture p{};
    draw_atom(p);
    std::vector<unsigned char> rgb = picture_rgb(p, scale);
    int side = 2 * (LOGO_ATOM_REACH + 8) * scale;  // a margin of 8 pixels about the atom
    const int left = (LOGO_ATOM_X - LOGO_ATOM_REACH - 8) * scale, top = (LOGO_ATOM_Y - LOGO_ATOM_REACH - 8) * scale;
    std::vector<unsigned char> square;
    for (int y = top; y < top + side; y++) {
        auto row = rgb.begin() + 3 * (static_cast<size_t>(y) * CGA_WIDTH * scale + left);
        square.insert(square.end(), row, row + 3 * side);
    }
    if (size && size != side) {
        square = shrunk(square, side, size);
        side = size;
    }
    if (!write_file(output, png_file(side, side, square))) return fail(output + ": cannot be written");
    return 0;
}

// A picture file as PNG, with a graph's labels and prompt over it where --test or --skill names its set.
int write_png(const options &o)
{
    const std::string &input = o.positional[0], &output = o.positional[1];
    if (o.test_set >= 0 && o.skill_set >= 0) return usage();
    picture p{};
    if (!read_picture_file(input, p)) return fail(input + ": cannot be read");
    if (o.test_set >= 0 || o.skill_set >= 0) {
        graph_label_set labels = o.test_set >= 0 ? test_graph_labels(o.test_set) : skill_graph_labels(o.skill_set);
        // vortest writes the prompt as it stands; vortutor, vorexpl and vorskill add one blank.
        const char *continue_prompt = o.indent || o.skill_set >= 0 ? "          <SPACE BAR> CONTINUE "
                                                                    : "          <SPACE BAR> CONTINUE";
        show_labels(p, o.indent ? GRAPH_TITLE_INDENTED : GRAPH_TITLE, o.question, labels,
                    o.prompt ? continue_prompt : nullptr, o.overlay);
    }
    std::vector<unsigned char> png = png_file(CGA_WIDTH * o.scale, CGA_HEIGHT * o.scale, picture_rgb(p, o.scale));
    if (!write_file(output, png)) return fail(output + ": cannot be written");
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 2) return usage();
    std::string command = argv[1];
    options o;
    if (!parse_options(argc, argv, o)) return usage();
    const std::vector<std::string> &positional = o.positional;

    picture p{};
    std::string error;
    if ((command == "figure" || command == "skill-figure") && positional.size() == 2) {
        int number;
        if (!number_argument(positional[0].c_str(), number)) return usage();
        bool skill = command == "skill-figure";
        if (!(skill ? draw_skill_figure(number, o.source + "/skill", p, error) : draw_figure(number, o.source, p, error)))
            return fail(error);
        return write_records(p, (skill ? "skill figure " : "figure ") + positional[0], positional[1]);
    }
    if (command == "logo" && positional.size() == 1) {
        draw_logo(p);
        if (!write_file(positional[0], logo_image(p))) return fail(positional[0] + ": cannot be written");
        return 0;
    }
    if (command == "icon" && positional.size() == 1) return write_icon(o.scale, o.size, positional[0]);
    if (command == "png" && positional.size() == 2) return write_png(o);
    if (command == "report" && positional.empty()) return report(o.source);
    if (command == "check" && positional.size() == 1) return check_shipped(positional[0]);
    return usage();
}
