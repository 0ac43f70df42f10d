// Reading the suite's input files: opened without ever waiting on them, only
// regular files taken, and a CR LF line end (a file edited on a system that
// ends its lines so) read as the line feed it stands for.
#include "kit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

FILE *open_workspace_file(const char *file_name, const char *context, const char *mode)
{
    // O_NONBLOCK: a FIFO in the file's place must not hold the open up
    int fd = open(file_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fatal_error(MSG_CANT_OPEN, context);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);  // a device, a FIFO, a directory: nothing the suite wrote
        fatal_error(MSG_IO_ERROR, context);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *f = fdopen(fd, mode);
    if (!f) {
        close(fd);
        fatal_error(MSG_NO_MEMORY, context);
    }
    return f;
}

FILE *open_input_file(const char *file_name, const char *context, const char *mode)
{
    const char *folder = getenv(CONTENT_FOLDER_VARIABLE);
    if (!folder || !*folder || file_name[0] == '/') return open_workspace_file(file_name, context, mode);
    std::string path = std::string(folder) + "/" + file_name;
    return open_workspace_file(path.c_str(), context, mode);
}

int read_text_char(FILE *f)
{
    int c = getc(f);
    if (c == '\r') {
        int d = getc(f);
        if (d == '\n') return '\n';
        if (d != EOF) ungetc(d, f);
    }
    return c;
}

char *read_text_line(char *line, int size, FILE *f)
{
    if (!fgets(line, size, f)) return nullptr;
    size_t n = strlen(line);
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
        line[n - 2] = '\n';
        line[n - 1] = 0;
    } else if (n >= 1 && line[n - 1] == '\r') {
        // the buffer filled up on the carriage return: its line feed is next
        int c = getc(f);
        if (c == '\n')
            line[n - 1] = '\n';
        else if (c != EOF)
            ungetc(c, f);
    }
    return line;
}
