// The floor under every first frame: the bytes a program sent for it, read
// from a file and written to the terminal in one write, then a key awaited.
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
    FILE *f = fopen(argv[1], "rb");
    if (!f) return 1;
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    fclose(f);
    if (write(STDOUT_FILENO, bytes.data(), bytes.size()) < 0) return 1;
    char key;
    return read(STDIN_FILENO, &key, 1) < 0;
}
