/*
 * Tests LazyLibrary with the system math library. open reports failure through its error text,
 * which names the library. KZR_LAZY looks up a function by name and returns it with the type its
 * header declares. Asking for a function that cannot be found ends the program.
 */
#include "core/LazyLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

using kzr::core::LazyLibrary;

namespace {

LazyLibrary &mathLibrary()
{
    // A function-local static keeps one instance for every call, so both lookups in the first test
    // go through the same opened library.
    static LazyLibrary library("libm.so.6");
    return library;
}

} // namespace

TEST(LazyLibrary, CallsAFunctionAsItsHeaderDeclaresIt)
{
    QString error;
    ASSERT_TRUE(mathLibrary().open(&error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // Found through the library, not the program's own link.
    double (*const found)(double, double) = KZR_LAZY(mathLibrary(), hypot);
    // For a 3-4-5 triangle, hypot gives exactly 5.0.
    EXPECT_EQ(found(3.0, 4.0), 5.0);
    EXPECT_EQ(found, KZR_LAZY(mathLibrary(), hypot)) << "the same function each time";
}

TEST(LazyLibrary, AMissingLibraryIsNamedEveryTimeItIsAskedFor)
{
    LazyLibrary missing("libkzr-not-installed.so.9");
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        EXPECT_FALSE(missing.open(&error));
        EXPECT_TRUE(error.contains("libkzr-not-installed.so.9")) << error.toStdString();
    }
}

TEST(LazyLibraryDeathTest, AMissingFunctionEndsTheProgramWithItsName)
{
    LazyLibrary library("libm.so.6");
    ASSERT_TRUE(library.open(nullptr));
    EXPECT_DEATH(library.function("kzr_no_such_function"), "kzr_no_such_function");
}
