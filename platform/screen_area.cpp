// Where the 80x25 text screen and the pictures stand in a terminal window of
// any size: in the programs (the text screen, centred) and in the picture
// module alike.
#include "picture_terminal.h"
#include "platform.h"

#include <algorithm>
#include <utility>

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

sixel_place sixel_placement(const screen_area &area, int terminal_rows, int cell_width, int cell_height,
                            int limit_width, int limit_height)
{
    long width = static_cast<long>(area.cols) * cell_width, height = static_cast<long>(area.rows) * cell_height;
    long room = static_cast<long>(std::max(1, terminal_rows - area.row - 1)) * cell_height;
    // the smallest of the shares each limit allows, as a fraction num / den (at most 1)
    long num = 1, den = 1;
    for (auto [have, allowed] : {std::pair<long, long>{width, limit_width}, {height, limit_height}, {height, room}})
        if (have > 0 && allowed * den < num * have) {
            num = std::max(1L, allowed);
            den = have;
        }
    sixel_place p;
    p.width = static_cast<int>(std::max(1L, width * num / den));
    p.height = static_cast<int>(std::max(1L, height * num / den));
    p.col = area.col + static_cast<int>((width - p.width) / 2 / cell_width);
    int rows_used = (p.height + cell_height - 1) / cell_height;
    p.row = std::min(area.row + static_cast<int>((height - p.height) / 2 / cell_height),
                     std::max(area.row, terminal_rows - 1 - rows_used));
    return p;
}
