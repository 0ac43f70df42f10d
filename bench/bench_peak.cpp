// bench_peak FILE PROGRAM [ARGUMENT]...: runs PROGRAM and writes its peak
// resident memory in KB into FILE; exits with PROGRAM's status. A small static
// program: a child's peak counts what its parent held when it was started, so
// a large parent would hide the program's own figure.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) return 2;
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage use = {};
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid) return 1;
    FILE *f = fopen(argv[1], "w");
    if (!f) return 1;
    fprintf(f, "%ld\n", use.ru_maxrss);
    fclose(f);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
