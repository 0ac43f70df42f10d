// Help pages: a help file loaded once into a table of lines, whose first line
// is the index of the pages (first and last line of pages 0 to 8).
#include "kit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int field_number(const char *s)
{
    while (*s == ' ') s++;
    int n = 0;
    while (*s >= '0' && *s <= '9') {
        n = n * 10 + (*s - '0');
        if (n > 9999) break;  // no field of the suite's files is longer
        s++;
    }
    return n;
}

void load_help_file(const char *file_name, char help_lines[][HELP_LINE_BYTES])
{
    FILE *f = open_input_file(file_name, "HELP_FILE");
    for (int n = 1; n <= 49; n++) {
        if (!read_text_line(help_lines[n], HELP_LINE_BYTES, f)) {
            if (feof(f)) break;
            fatal_error(MSG_IO_ERROR, "HELP_FILE");
        }
    }
    fclose(f);
}

void help_page_lines(char help_lines[][HELP_LINE_BYTES], int page, int *first, int *last)
{
    char index[HELP_LINE_BYTES];
    memcpy(index, help_lines[1], HELP_LINE_BYTES);
    index[HELP_LINE_BYTES - 1] = 0;
    int length = static_cast<int>(strlen(index));
    int a = 3 * page, b = 27 + 3 * page;
    *first = a < length ? field_number(index + a) : 0;
    *last = b < length ? field_number(index + b) : 0;
    // a page beyond the loaded lines shows what there is
    if (*first > 49) *first = 50;
    if (*last > 49) *last = 49;
}

void write_help_page(char help_lines[][HELP_LINE_BYTES], int page)
{
    int first, last;
    help_page_lines(help_lines, page, &first, &last);
    window_xy(4, 0, 0);
    for (int n = first; n <= last; n++) window_puts(4, help_lines[n], ATTR_NORMAL);
}

void show_help_page(char help_lines[][HELP_LINE_BYTES], int page)
{
    show_window(4, 3);
    clear_window(4);
    write_help_page(help_lines, page);
    wait_for_character(0, ' ');
    remove_window(4, 0);
}

int show_help_text(int page, char help_lines[][HELP_LINE_BYTES])
{
    clear_window(4);
    write_help_page(help_lines, page);
    wait_for_character(0, ' ');
    return 32;
}

void menu_help(char help_lines[][HELP_LINE_BYTES])
{
    make_window(4, "", 3, 7, 23, 73, 1);
    show_window(4);
    clear_window(4);
    write_help_page(help_lines, 0);
    wait_for_character(0, ' ');
    remove_window(4, 1);
}
