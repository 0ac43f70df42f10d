// The test's three figures and the logo, drawn from the data they show. The
// data come from the content sources themselves (the passages' tables and the
// question that describes the diagrams), so a figure cannot drift from its text.
//
// Every figure is laid out for the fixed label set that the programs write over
// it (present/graph_labels): label row r, column c covers pixels x 8c..8c+7,
// y 8r..8r+7, and a digit or capital stands on the cell's rows 0-6, so its
// middle is at y = 8r + 3. The axis mappings below follow from that.
#pragma once

#include "cga.h"

#include <string>
#include <vector>

// ---- figure 1: blood levels of four drugs given through a skin patch ----------
constexpr int DRUGS = 4;  // A, B, C, D
constexpr double PATCH_HOURS = 24;

// Table 1 of the passage (the mean blood levels at some hours) and, where the
// passage has one, a table of the peak, the hour of the peak and the hour the
// level fell to 5 mg/l (summary); without it the figure alone shows them.
struct level_tables {
    std::vector<double> hours;
    std::vector<double> levels[DRUGS];
    bool summary;
    double peak[DRUGS];
    double peak_hour[DRUGS];
    double fall_hour[DRUGS];
};
bool read_level_tables(const std::string &passage_path, level_tables &tables, std::string &error);

// One drug: the patch releases it into the skin at a constant rate (release,
// mg/l of blood level per hour) from hour 0 to hour 24; the skin passes it on to
// the blood at the rate absorb * (amount in the skin) and the blood clears it at
// the rate clear * (level), absorb >= clear. Returns the blood level at hour t.
struct patch_model {
    double release, absorb, clear;
};
double patch_level(const patch_model &m, double hour);
// The model closest to the measured levels (least squares).
patch_model fit_patch_model(const std::vector<double> &hours, const std::vector<double> &levels);
// The hour of the highest level, and the first hour after it when the level has
// fallen to level (a tenth of an hour's accuracy is far finer than a pixel).
double model_peak_hour(const patch_model &m);
double model_fall_hour(const patch_model &m, double level);

// The chart: 2 pixels an hour with hour 0 on the vertical axis at x = 88 (each
// hour label of row 20 centred under its tick, and the letters of row 17 on the
// hours 46, 58, 70 and 90 where the curves fall to 5 mg/l); 1.6 pixels per mg/l
// with 0 mg/l at y = 147 (the level labels "80" .. "10" of rows 2 .. 16 at their
// ticks).
double drug_hour_x(double hour);
double drug_level_y(double level);
void draw_drug_levels(picture &p, const patch_model models[DRUGS]);

// ---- figure 2: spectra of three star temperatures ----------------------------
struct star_curve {
    double temperature;      // K
    double peak_wavelength;  // angstroms, as the passage gives it
    double height;           // height of the peak on the chart, relative units
};
bool read_star_table(const std::string &passage_path, std::vector<star_curve> &stars, std::string &error);

// Planck's law for the spectral radiance per unit wavelength, in units of its
// own peak: 1 at the wavelength of the peak (Wien's law), less everywhere else.
double planck_relative(double wavelength, double temperature);
double wien_peak_wavelength(double temperature);  // angstroms

constexpr double VISIBLE_FROM = 4000, VISIBLE_TO = 7000;  // angstroms
// The chart: wavelength on a logarithmic axis (about 3000 to 20000 angstroms),
// intensity 4.8 pixels per unit with 0 at y = 155 (the scale labels "25" .. " 5"
// of rows 4 .. 16 at their ticks).
double spectrum_x(double wavelength);
double spectrum_wavelength(double x);
double intensity_y(double intensity);
void draw_spectra(picture &p, const std::vector<star_curve> &stars);

// ---- figure 3: four diagrams of where the two membranes of mitochondria came from
enum membrane_origin { FROM_BACTERIUM, FROM_HOST };
struct membrane_diagram {
    char letter;                  // F, G, H, J
    membrane_origin inner, outer;
};
constexpr int DIAGRAMS = 4;
// The diagrams as the question describes them, in its choices ("F  Diagram F:
// INNER solid (bacterium); OUTER dotted (host cell)") or, where the choices
// only name them, on a line of their explanations ("Diagram F: INNER ...").
bool read_diagram_choices(const std::string &question_path, membrane_diagram diagrams[DIAGRAMS],
                          std::string &error);
// Each diagram: the INNER membrane and the OUTER membrane as one upright bar
// each, centred under its heading; a solid cyan bar for a membrane from the
// bacterium, a dotted magenta bar for one from the host cell.
struct bar_box {
    int x0, y0, x1, y1;  // corners, included
};
bar_box membrane_bar(int diagram, bool outer);
void draw_diagrams(picture &p, const membrane_diagram diagrams[DIAGRAMS]);

// ---- the logo ----------------------------------------------------------------
void draw_logo(picture &p);
// The logo's atom alone, at its place in the logo: the suite's icon.
constexpr int LOGO_ATOM_X = 72, LOGO_ATOM_Y = 80;  // its centre
constexpr int LOGO_ATOM_REACH = 56;                // no pixel of it farther than this from the centre
void draw_atom(picture &p);
