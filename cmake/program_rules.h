// Put in front of every source of the program (-include: khosop_core and
// main.cpp), so that the rule of its layering is the compiler's: the
// program reaches the machine only through dos.h and graph.h.
//
// The names of the C, C++ and POSIX libraries' environment, process, file,
// console, time, thread and signal services are poisoned: a use of one is
// an error.  So are names that only the headers of SDL, libpng and the
// platform's hosts declare, so that including one of those fails at its
// first declaration.  (The hosts and SDL are not on the program's include
// path either; tests/system/program/layering_test.cpp proves each rule.)
#pragma once

// The headers that declare poisoned names come first: their own
// declarations compile, and a later include of one of them, by the program
// or inside another standard header, is empty.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iosfwd>
#include <mutex>
#include <thread>
#if __has_include(<unistd.h>)
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

// The environment and the end of the process (a program ends through dos::halt).
#pragma GCC poison getenv secure_getenv setenv unsetenv putenv clearenv environ
#pragma GCC poison exit _Exit _exit quick_exit atexit at_quick_exit abort system
// Files and the console.
#pragma GCC poison fopen freopen fdopen fclose fflush fread fwrite fgetc fgets getc getchar gets ungetc
#pragma GCC poison fputc fputs putc putchar puts printf fprintf vprintf vfprintf dprintf scanf fscanf vscanf
#pragma GCC poison vfscanf perror rename tmpfile tmpnam mkstemp fseek ftell fgetpos fsetpos rewind setvbuf
#pragma GCC poison popen pclose
#pragma GCC poison cin cout cerr clog wcin wcout wcerr wclog ifstream ofstream fstream filebuf filesystem
// Time, waiting and threads.  `time` is also the name of a member (a file's
// time stamp), so only a call of it is refused.
#pragma GCC poison clock difftime mktime localtime localtime_r gmtime gmtime_r asctime ctime strftime
#pragma GCC poison timespec_get clock_gettime gettimeofday nanosleep sleep usleep sched_yield
#pragma GCC poison this_thread steady_clock system_clock high_resolution_clock pthread_create
#define time(...) time_of_day_only_through_dos_h(__VA_ARGS__)
// Signals, processes, and POSIX's files, terminals and libraries.
#pragma GCC poison signal raise sigaction kill fork vfork execl execlp execv execvp execve pipe dup dup2
#pragma GCC poison isatty access unlink chdir getcwd getpid fcntl creat opendir readdir closedir stat fstat
#pragma GCC poison lstat chmod mkdir umask mmap munmap ioctl poll tcgetattr tcsetattr socket dlopen dlsym
// SDL, libpng and the platform's hosts.
#pragma GCC poison SDL_Init SDL_Quit SDL_CreateWindow SDL_PollEvent SDL_GetTicks SDL_Delay
#pragma GCC poison png_create_read_struct png_create_write_struct host
