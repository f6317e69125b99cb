/* run-in-own-folders PARENT COMMAND...: runs COMMAND (a test process, a fuzzer) in a world of its
 * own, a new folder PARENT/run.<number> made when it starts:
 *   home/     HOME; with the XDG variables unset, its configuration, data, state and cache too,
 *             and ODBCINI (unixODBC's data sources, else in the password database's home folder)
 *   tmp/      TMPDIR (1777, as the system's: a step a test runs as another user may write there,
 *             and remove or rename only what is its own)
 *   runtime/  XDG_RUNTIME_DIR (0700, as a session's; else Qt makes one in the temporary folder)
 * The XDG folders and the locations the program reads from the environment (the list
 * TESSALINE_UNSET_LIST, tests/support/unset_in_tests.txt) are unset: a developer's own settings
 * reach no test, and a test that names none of its own writes into its own home folder. Windows
 * are drawn offscreen (QT_QPA_PLATFORM), so a plain ctest needs no display.
 *
 * The folder is this process's for as long as COMMAND, which it becomes, or any process COMMAND
 * starts lives: they hold a lock on run.<number>/in-use, inherited through exec. The earlier
 * folders in PARENT that no live process holds so are removed first, so PARENT keeps the last
 * finished run's folder to look at beside those of runs still going, and a run never removes a
 * folder another run is using. The lock on PARENT/.lock is held only while folders are judged,
 * removed and made, so that a folder is never taken for free between its making and its locking.
 * (scripts/lib/fresh-folder.bash makes the folders of scripts/no-writes-outside the same way.)
 *
 * A program of its own, built without the sanitizers: every test process starts through it, and a
 * shell doing the same started eight programs and took a quarter of a second of processor time. */

#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char* program = "run-in-own-folders";

static void fail(const char* what, const char* path) {
    fprintf(stderr, "%s: %s %s: %s\n", program, what, path, strerror(errno));
    exit(125);
}

/* PATH with NAME appended, in memory that lives as long as the process. */
static char* joined(const char* path, const char* name) {
    char* out = NULL;
    if (asprintf(&out, "%s/%s", path, name) < 0) {
        perror(program);
        exit(125);
    }
    return out;
}

/* Makes folder PATH with exactly MODE, whatever the umask. */
static void makeFolder(const char* path, mode_t mode) {
    if (mkdir(path, 0700) != 0) fail("cannot make", path);
    if (chmod(path, mode) != 0) fail("cannot set the mode of", path);
}

static int removeEntry(const char* path, const struct stat* st, int kind, struct FTW* at) {
    (void)st, (void)at;
    return (kind == FTW_DP ? rmdir(path) : unlink(path)) == 0 || errno == ENOENT ? 0 : -1;
}
static int allowEntry(const char* path, const struct stat* st, int kind, struct FTW* at) {
    (void)at;
    if (kind == FTW_D || kind == FTW_DNR) chmod(path, (st->st_mode & 07777) | S_IRWXU);
    return 0;
}

/* Removes the tree at PATH. A test may have taken its own rights to a folder of its away: they are
 * given back once; a folder that still cannot be removed (another user's entry in a folder of its)
 * is named and left, as it harms no later run. */
static void removeTree(const char* path) {
    if (nftw(path, removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0) return;
    nftw(path, allowEntry, 16, FTW_PHYS);
    if (nftw(path, removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0) return;
    fprintf(stderr, "%s: could not remove the earlier run's folder %s; it is left there\n", program, path);
}

/* Removes the run folders in PARENT that no live process holds; one whose run ended before it
 * could lock it has no lock file and is free. */
static void removeFreeFolders(const char* parent) {
    DIR* folder = opendir(parent);
    if (!folder) fail("cannot list", parent);
    for (struct dirent* entry; (entry = readdir(folder));) {
        if (strncmp(entry->d_name, "run.", 4) != 0) continue;
        char* old = joined(parent, entry->d_name);
        struct stat st;
        if (lstat(old, &st) == 0 && S_ISDIR(st.st_mode)) {
            char* lockFile = joined(old, "in-use");
            const int lock = open(lockFile, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) == 0) removeTree(old);
            if (lock >= 0) close(lock);
            free(lockFile);
        }
        free(old);
    }
    closedir(folder);
}

/* A new folder PARENT/run.<number>, made and locked (the lock kept open through exec). */
static char* freshFolder(const char* parent) {
    if (mkdir(parent, 0755) != 0 && errno != EEXIST) {
        char* up = strdup(parent);
        for (char* slash = strchr(up + 1, '/'); slash; slash = strchr(slash + 1, '/')) {
            *slash = '\0';
            if (mkdir(up, 0755) != 0 && errno != EEXIST) fail("cannot make", up);
            *slash = '/';
        }
        if (mkdir(parent, 0755) != 0 && errno != EEXIST) fail("cannot make", parent);
        free(up);
    }
    const int parentLock = open(joined(parent, ".lock"), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (parentLock < 0 || flock(parentLock, LOCK_EX) != 0) fail("cannot lock", joined(parent, ".lock"));
    removeFreeFolders(parent);
    /* Named by this process's number, which no live process shares; a folder of that name still
     * held by what a dead process of that number left running is not taken. */
    char* world = NULL;
    if (asprintf(&world, "%s/run.%ld", parent, (long)getpid()) < 0) exit(125);
    if (access(world, F_OK) == 0) {
        unsigned random = 0;
        if (getrandom(&random, sizeof random, 0) != sizeof random) random = (unsigned)time(NULL);
        char* other = NULL;
        if (asprintf(&other, "%s.%u", world, random) < 0) exit(125);
        world = other;
    }
    makeFolder(world, 0755);
    const int inUse = open(joined(world, "in-use"), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (inUse < 0 || flock(inUse, LOCK_EX) != 0) fail("cannot lock", joined(world, "in-use"));
    close(parentLock);
    return world;
}

/* Unsets every variable the list names, one name a line ([A-Z_]+; any other line is a comment). */
static void unsetListed(const char* list) {
    FILE* in = fopen(list, "r");
    if (!in) fail("cannot read", list);
    char* line = NULL;
    size_t size = 0;
    for (ssize_t length; (length = getline(&line, &size, in)) > 0;) {
        if (line[length - 1] == '\n') line[--length] = '\0';
        if (length > 0 && strspn(line, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_") == (size_t)length) unsetenv(line);
    }
    free(line);
    fclose(in);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s PARENT COMMAND...\n", program);
        return 2;
    }
    const char* world = freshFolder(argv[1]);
    const char* home = joined(world, "home");
    makeFolder(home, 0755);
    makeFolder(joined(world, "tmp"), 01777);
    makeFolder(joined(world, "runtime"), 0700);
    unsetListed(TESSALINE_UNSET_LIST);
    setenv("HOME", home, 1);
    setenv("TMPDIR", joined(world, "tmp"), 1);
    setenv("XDG_RUNTIME_DIR", joined(world, "runtime"), 1);
    setenv("ODBCINI", joined(home, ".odbc.ini"), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execvp(argv[2], argv + 2);
    fprintf(stderr, "%s: cannot run %s: %s\n", program, argv[2], strerror(errno));
    return 127;
}
