// vorpic: the picture tool. Draws the test's figures from the data they show
// and the logo into display memory of the 320x200 four-colour mode, writes them
// in the formats the programs read, and shows any picture file as a PNG with the
// labels the programs write over it.
//
//   vorpic figure N OUTPUT [--source DIR]
//       figure 1 (drug levels), 2 (spectra) or 3 (four diagrams) as a graph
//       file; the data come from DIR (default content/src): the tables of
//       vors02.p1.txt and vors03.p1.txt and the choices of q22.txt
//   vorpic logo OUTPUT
//       the logo image
//   vorpic png PICTURE OUTPUT [--test N | --skill N] [--question N] [--indent]
//              [--scale 2|3] [--no-prompt] [--overlay]
//       PICTURE (a logo image if it is 16384 bytes long, else a graph file) as a
//       PNG, with label set N of the test or of the skill builder, the title
//       "QUESTION #" and the question number (default 1; --indent: " QUESTION #"
//       as in the tutorial and the explanations) and the prompt of row 23;
//       --overlay draws only the characters' own pixels instead of whole cells
//   vorpic report [--source DIR]
//       the data of each figure, the model fitted to the drug levels and how the
//       figures meet what their passages say; exit status 1 if they disagree
//   vorpic check CONTENT_DIR
//       draws every picture from CONTENT_DIR/src and lists each shipped one
//       (vors01.g2-vors03.g2, vorlogo.pic in CONTENT_DIR) that differs or is
//       missing; writes nothing; exit status 1 if any does
//
// Exit status 0 on success, 1 on a disagreement (report, check), 2 on bad use
// or a file that cannot be read or written.
#include "figures.h"
#include "png.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char *const drug_names = "ABCD";

int usage()
{
    fprintf(stderr,
            "usage: vorpic figure N OUTPUT [--source DIR]\n"
            "       vorpic logo OUTPUT\n"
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

int report(const std::string &source)
{
    std::string error;

    printf("Figure 1 (vors01.g2): blood levels, from Table 1 and Table 2 of %s/vors02.p1.txt\n", source.c_str());
    level_tables tables;
    patch_model models[DRUGS];
    if (!fit_drug_levels(source, tables, models, error)) return fail(error);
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
        check(std::fabs(peak - tables.peak[d]) < 1, "drug %c peak %.2f mg/l; Table 2: %g", drug_names[d], peak,
              tables.peak[d]);
        check(std::fabs(peak_hour - tables.peak_hour[d]) < 1, "drug %c peak at hour %.2f; Table 2: %g",
              drug_names[d], peak_hour, tables.peak_hour[d]);
        check(std::fabs(fall - tables.fall_hour[d]) < 1, "drug %c falls to 5 mg/l at hour %.2f; Table 2: %g",
              drug_names[d], fall, tables.fall_hour[d]);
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

    printf("\nFigure 2 (vors02.g2): spectra, from Table 1 of %s/vors03.p1.txt\n", source.c_str());
    std::vector<star_curve> stars;
    if (!read_star_table(source + "/vors03.p1.txt", stars, error)) return fail(error);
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

    printf("\nFigure 3 (vors03.g2): diagrams, from the choices of %s/q22.txt\n", source.c_str());
    membrane_diagram diagrams[DIAGRAMS];
    if (!read_diagram_choices(source + "/q22.txt", diagrams, error)) return fail(error);
    for (int d = 0; d < DIAGRAMS; d++) {
        bar_box inner = membrane_bar(d, false), outer = membrane_bar(d, true);
        printf("  %c): INNER %s bar x %d-%d, OUTER %s bar x %d-%d, y %d-%d\n", diagrams[d].letter,
               diagrams[d].inner == FROM_BACTERIUM ? "solid cyan (bacterium)" : "dotted magenta (host cell)", inner.x0,
               inner.x1, diagrams[d].outer == FROM_BACTERIUM ? "solid cyan (bacterium)" : "dotted magenta (host cell)",
               outer.x0, outer.x1, inner.y0, inner.y1);
    }
    return problems ? 1 : 0;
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

int main(int argc, char **argv)
{
    if (argc < 2) return usage();
    std::string command = argv[1];
    std::string source = "content/src";
    std::vector<std::string> positional;
    int test_set = -1, skill_set = -1, question = 1, scale = 2;
    bool indent = false, prompt = true, overlay = false;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        const char *v;
        if (a == "--source") {
            if (!(v = option_value(argc, argv, i))) return usage();
            source = v;
        } else if (a == "--test") {
            if (!number_argument(option_value(argc, argv, i), test_set)) return usage();
        } else if (a == "--skill") {
            if (!number_argument(option_value(argc, argv, i), skill_set)) return usage();
        } else if (a == "--question") {
            if (!number_argument(option_value(argc, argv, i), question)) return usage();
        } else if (a == "--scale") {
            if (!number_argument(option_value(argc, argv, i), scale) || scale < 1 || scale > 4) return usage();
        } else if (a == "--indent") {
            indent = true;
        } else if (a == "--no-prompt") {
            prompt = false;
        } else if (a == "--overlay") {
            overlay = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage();
        } else {
            positional.push_back(a);
        }
    }

    picture p{};
    std::string error;
    if (command == "figure" && positional.size() == 2) {
        int number;
        if (!number_argument(positional[0].c_str(), number)) return usage();
        if (!draw_figure(number, source, p, error)) return fail(error);
        std::vector<unsigned char> records = graph_records(p);
        if (records.size() / 3 > static_cast<size_t>(GRAPH_RECORD_LIMIT))
            return fail("figure " + positional[0] + " needs " + std::to_string(records.size() / 3) +
                        " records, more than " + std::to_string(GRAPH_RECORD_LIMIT));
        if (!write_file(positional[1], records)) return fail(positional[1] + ": cannot be written");
        printf("%s: %zu records\n", positional[1].c_str(), records.size() / 3);
        return 0;
    }
    if (command == "logo" && positional.size() == 1) {
        draw_logo(p);
        if (!write_file(positional[0], logo_image(p))) return fail(positional[0] + ": cannot be written");
        return 0;
    }
    if (command == "png" && positional.size() == 2) {
        if (test_set >= 0 && skill_set >= 0) return usage();
        if (!read_picture_file(positional[0], p)) return fail(positional[0] + ": cannot be read");
        if (test_set >= 0 || skill_set >= 0) {
            graph_label_set labels = test_set >= 0 ? test_graph_labels(test_set) : skill_graph_labels(skill_set);
            // vortest writes the prompt as it stands; vortutor, vorexpl and vorskill add one blank.
            const char *continue_prompt = indent || skill_set >= 0 ? "          <SPACE BAR> CONTINUE "
                                                                    : "          <SPACE BAR> CONTINUE";
            show_labels(p, indent ? GRAPH_TITLE_INDENTED : GRAPH_TITLE, question, labels,
                        prompt ? continue_prompt : nullptr, overlay);
        }
        std::vector<unsigned char> png = png_file(CGA_WIDTH * scale, CGA_HEIGHT * scale, picture_rgb(p, scale));
        if (!write_file(positional[1], png)) return fail(positional[1] + ": cannot be written");
        return 0;
    }
    if (command == "report" && positional.empty()) return report(source);
    if (command == "check" && positional.size() == 1) return check_shipped(positional[0]);
    return usage();
}
