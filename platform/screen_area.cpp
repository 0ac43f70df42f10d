// Where the 80x25 text screen and the pictures stand in a terminal window of
// any size: in the programs (the text screen, centred) and in the picture
// module alike.
#include "picture_terminal.h"
#include "platform.h"

screen_area text_screen_area(int rows, int cols)
{
    int row = rows > SCREEN_ROWS ? (rows - SCREEN_ROWS) / 2 : 0, col = cols > SCREEN_COLS ? (cols - SCREEN_COLS) / 2 : 0;
    return {row, col, SCREEN_ROWS, SCREEN_COLS};
}

screen_area picture_area(int rows, int cols, int cell_width, int cell_height)
{
    if (cell_width <= 0 || cell_height <= 0) cell_width = 1, cell_height = 2;
    // 4:3 in pixels: cols * cell_width * 3 == rows * cell_height * 4
    long w = cols, h = rows;
    long width_for_rows = (h * cell_height * 4 + cell_width * 3 / 2) / (cell_width * 3L);
    if (width_for_rows <= w)
        w = width_for_rows;
    else
        h = (w * cell_width * 3 + cell_height * 2) / (cell_height * 4L);
    // A window smaller than the text screen shows the notice and nothing
    // moves; a 4:3 area with fewer cells than the text grid (cells far wider
    // than tall) could not hold its words.
    if (rows < SCREEN_ROWS || cols < SCREEN_COLS || w < 40 || h < SCREEN_ROWS || w > cols || h > rows) {
        w = SCREEN_COLS;
        h = SCREEN_ROWS;
    }
    int row = rows > h ? static_cast<int>(rows - h) / 2 : 0, col = cols > w ? static_cast<int>(cols - w) / 2 : 0;
    return {row, col, static_cast<int>(h), static_cast<int>(w)};
}
