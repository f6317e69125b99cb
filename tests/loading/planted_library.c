/* A library planted in the folder a program is started from, under the name of a library the
   program needs: once loaded it says so and ends the program at once, with a code of its own. */
#include <unistd.h>

enum { kPlantedLibraryLoaded = 97 };

__attribute__((constructor)) static void plantedLibraryLoaded(void) {
    static const char said[] = "the planted library was loaded\n";
    (void)!write(2, said, sizeof said - 1);
    _exit(kPlantedLibraryLoaded);
}
