// walkfloor: the least a tree walk costs on this machine, to measure the searches against.
//
//   cc -O2 -pthread -o walkfloor walkfloor.c
//   walkfloor [-t THREADS] [-n] [-m GLOB] [-r] DIR
//
// Lists every entry below DIR with getdents64 and lstat()s each one (fstatat with
// AT_SYMLINK_NOFOLLOW), on one thread (-t 1, the default) or on THREADS threads that share a
// stack of open folders (-t 0: one per online core). -n lstat()s nothing and trusts the entry
// types that the folder listing gives (the floor of a search by name alone); -m GLOB lstat()s
// only the entries whose names match GLOB, letters of either case alike (the floor of a search
// by name that shows each match's size and date), and trusts the others' types; -r also reads every
// regular file to its end (the floor under a text search, with no matching). Symbolic links are
// never followed; DIR itself is not counted. Prints one line:
//   entries=E folders=D files=F symlinks=L other=O bytes=B [read=R]
// bytes is the sum of the regular files' sizes (0 with -n), read the bytes that -r read.
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

struct tally {
    uint64_t entries, folders, files, symlinks, other, bytes, read, errors;
};

struct raw_dirent {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[];
};

static int names_only, read_files;
static const char* mask;

// The shared stack of open folders still to list. `busy` counts folders taken from it and not
// yet listed: the walk is over when the stack is empty and nobody is busy.
static struct {
    pthread_mutex_t lock;
    pthread_cond_t more;
    int* fds;
    size_t len, cap;
    int busy;
} work = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, NULL, 0, 0, 0};

static void push_all(const int* fds, size_t n) {
    if (work.len + n > work.cap) {
        while (work.len + n > work.cap) work.cap = work.cap ? work.cap * 2 : 256;
        work.fds = realloc(work.fds, work.cap * sizeof *work.fds);
        if (!work.fds) abort();
    }
    memcpy(work.fds + work.len, fds, n * sizeof *fds);
    work.len += n;
}

static void read_to_end(int dir, const char* name, struct tally* t) {
    enum { SIZE = 128 * 1024 };
    static __thread char* buf;
    if (!buf && !(buf = malloc(SIZE))) abort();
    int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        t->errors++;
        return;
    }
    for (;;) {
        ssize_t n = read(fd, buf, SIZE);
        if (n > 0) {
            t->read += (uint64_t)n;
            continue;
        }
        if (n < 0) t->errors++;
        break;
    }
    close(fd);
}

// Lists one folder; the open subfolders go to *subs (grown as needed).
static void list_folder(int dir, struct tally* t, int** subs, size_t* nsubs, size_t* capsubs) {
    static __thread char buf[32 * 1024] __attribute__((aligned(8)));
    long got;
    while ((got = syscall(SYS_getdents64, dir, buf, sizeof buf)) > 0) {
        for (long at = 0; at < got;) {
            const struct raw_dirent* e = (const struct raw_dirent*)(buf + at);
            at += e->reclen;
            const char* n = e->name;
            if (n[0] == '.' && (!n[1] || (n[1] == '.' && !n[2]))) continue;
            t->entries++;
            unsigned char type = e->type;
            const int need = mask ? fnmatch(mask, n, FNM_CASEFOLD) == 0 : !names_only;
            if (need || type == DT_UNKNOWN) {
                struct stat st;
                if (fstatat(dir, n, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    t->errors++;
                    continue;
                }
                type = S_ISDIR(st.st_mode)   ? DT_DIR
                       : S_ISREG(st.st_mode) ? DT_REG
                       : S_ISLNK(st.st_mode) ? DT_LNK
                                             : DT_UNKNOWN;
                if (type == DT_REG) t->bytes += (uint64_t)st.st_size;
            }
            if (type == DT_REG) {
                t->files++;
                if (read_files) read_to_end(dir, n, t);
            } else if (type == DT_LNK) {
                t->symlinks++;
            } else if (type == DT_DIR) {
                t->folders++;
                int fd = openat(dir, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd < 0) {
                    t->errors++;
                    continue;
                }
                if (*nsubs == *capsubs) {
                    *capsubs = *capsubs ? *capsubs * 2 : 64;
                    *subs = realloc(*subs, *capsubs * sizeof **subs);
                    if (!*subs) abort();
                }
                (*subs)[(*nsubs)++] = fd;
            } else {
                t->other++;
            }
        }
    }
    if (got < 0) t->errors++;
}

static void* walker(void* arg) {
    struct tally* t = arg;
    int* subs = NULL;
    size_t nsubs = 0, capsubs = 0;
    pthread_mutex_lock(&work.lock);
    for (;;) {
        while (work.len == 0 && work.busy > 0) pthread_cond_wait(&work.more, &work.lock);
        if (work.len == 0) break; // and nobody busy: done
        int dir = work.fds[--work.len];
        work.busy++;
        pthread_mutex_unlock(&work.lock);

        nsubs = 0;
        list_folder(dir, t, &subs, &nsubs, &capsubs);
        close(dir);

        pthread_mutex_lock(&work.lock);
        push_all(subs, nsubs);
        work.busy--;
        if (nsubs > 1 || (work.len == 0 && work.busy == 0)) pthread_cond_broadcast(&work.more);
    }
    pthread_cond_broadcast(&work.more);
    pthread_mutex_unlock(&work.lock);
    free(subs);
    return NULL;
}

int main(int argc, char** argv) {
    int threads = 1, c;
    while ((c = getopt(argc, argv, "t:nm:r")) != -1) {
        switch (c) {
        case 't':
            threads = atoi(optarg);
            break;
        case 'n':
            names_only = 1;
            break;
        case 'm':
            mask = optarg;
            break;
        case 'r':
            read_files = 1;
            break;
        default:
            goto usage;
        }
    }
    if (threads == 0) threads = (int)sysconf(_SC_NPROCESSORS_ONLN);
    if (optind != argc - 1 || threads < 1) {
    usage:
        fprintf(stderr, "usage: walkfloor [-t THREADS] [-n] [-m GLOB] [-r] DIR\n");
        return 2;
    }
    // Folders waiting on the stack hold a descriptor each.
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
    int top = open(argv[optind], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) {
        perror(argv[optind]);
        return 1;
    }
    push_all(&top, 1);

    struct tally* each = calloc((size_t)threads, sizeof *each);
    pthread_t* ids = calloc((size_t)threads, sizeof *ids);
    if (!each || !ids) abort();
    for (int i = 1; i < threads; i++) {
        if (pthread_create(&ids[i], NULL, walker, &each[i]) != 0) {
            perror("pthread_create");
            return 1;
        }
    }
    walker(&each[0]); // the main thread walks too
    struct tally sum = {0};
    for (int i = 0; i < threads; i++) {
        if (i > 0) pthread_join(ids[i], NULL);
        sum.entries += each[i].entries;
        sum.folders += each[i].folders;
        sum.files += each[i].files;
        sum.symlinks += each[i].symlinks;
        sum.other += each[i].other;
        sum.bytes += each[i].bytes;
        sum.read += each[i].read;
        sum.errors += each[i].errors;
    }
    printf("entries=%llu folders=%llu files=%llu symlinks=%llu other=%llu bytes=%llu",
           (unsigned long long)sum.entries, (unsigned long long)sum.folders,
           (unsigned long long)sum.files, (unsigned long long)sum.symlinks,
           (unsigned long long)sum.other, (unsigned long long)sum.bytes);
    if (read_files) printf(" read=%llu", (unsigned long long)sum.read);
    printf("\n");
    if (sum.errors)
        fprintf(stderr, "walkfloor: %llu entries could not be read\n",
                (unsigned long long)sum.errors);
    return sum.errors ? 1 : 0;
}
