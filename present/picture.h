// Pictures in the 320x200 four-colour mode: the logo (a whole image of display
// memory) and the graphs (records of offset and byte).
#pragma once

constexpr const char *LOGO_FILE_NAME = "vorlogo.pic";
constexpr int LOGO_BYTES = 16384;
constexpr int GRAPH_MAX_RECORDS = 16000;

// Shows "vorlogo.pic" for five to six whole seconds of the clock, then goes back
// to the start-up text mode. Fatal 7 with DISPLAY when the file is missing.
void show_logo();
// Switches to mode 4 and paints the records of the named graph file. Fatal 7
// with LOAD_GRAPH when the file is missing.
void load_graph_picture(const char *file_name);
