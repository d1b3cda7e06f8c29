// Test entry point. It applies the locale that the environment names before running the tests, as a Qt
// application does at start-up, so suites run under a decimal-comma locale see the same number formatting
// the host would.
#include <clocale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
