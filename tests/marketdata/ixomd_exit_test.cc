// A process that exits while interface objects it never released still log in.
#include <gtest/gtest.h>

#include <cstdlib>

#include "marketdata/ixomd.h"
#include "marketdata/md_api_timing.h"
#include "marketdata/md_standin.h"

namespace {

using mdapitest::ClosedPort;
using mdapitest::InitText;
using mdapitest::RecordingSpi;

// Objects whose re-login threads repeat a refused login every millisecond, and whose
// sessions' threads report each attempt, while the process exits without Release:
// the exit ends normally.
TEST(IxomdExit, ObjectsLeftLoggingInDoNotCrashTheExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
    EXPECT_EXIT(
        {
            md::ApiTiming().start_wait_ms.store(20);
            md::ApiTiming().relogin_min_ms.store(1);
            md::ApiTiming().relogin_max_ms.store(1);
            md::ApiTiming().disconnect_notice_ms.store(1);
            RecordingSpi* spi = new RecordingSpi;  // left to the exit, as the objects are
            for (int i = 0; i < 4; ++i) {
                api::CIxoMdApi* md = api::CIxoMdApi::Register(spi);
                if (md->Init(InitText(ClosedPort()).c_str()) != 0) _exit(2);
                if (md->Start() != api::IXOE_CONSVRFAIL) _exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
