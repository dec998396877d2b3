#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>
#include "tests/support/TempDir.h"

int main(int argc, char** argv) {
    // A run that was cut short (a timeout, a crash) leaves its temporary folders behind, and the
    // Wine prefix is kept from run to run: remove those of test processes that have ended.
    RemoveLeftoverTempDirs();
    doctest::Context context(argc, argv);
    return context.run();
}
