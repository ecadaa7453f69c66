// The test program's start: every test runs with the user's cache folder pointing at a temporary
// folder, so that an engine whose base folder a test does not set never writes into the cache
// folder of the user who runs the tests.

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class TemporaryCacheHome final : public ::testing::Environment {
public:
    void SetUp() override
    {
        FFolder = std::make_unique<citest::TempFolder>();
        ::setenv("XDG_CACHE_HOME", FFolder->Path().c_str(), 1);
    }
    void TearDown() override { FFolder.reset(); }

private:
    std::unique_ptr<citest::TempFolder> FFolder;
};

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes the environment over and frees it at exit.
    ::testing::AddGlobalTestEnvironment(new TemporaryCacheHome);
    return RUN_ALL_TESTS();
}
