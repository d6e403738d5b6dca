// The public extended interface as an application sees it: its declaration
// order (virtual-table positions, x86-64 C++ ABI), the header on its own, and
// the symbols the shared library exports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "ExtTraderApi.h"

namespace {

// A pointer to a virtual member function holds 1 + the byte offset of its
// entry in the virtual table (Itanium C++ ABI, as on x86-64 Linux).
template <typename M>
long VtableOffset(M member) {
    // Checks the extended interface's binary shape from outside. The virtual-table entry of each
    // operation and callback, taken from member-function pointers, must follow the row order of
    // the .inc lists with no gaps. The header must compile on its own with warnings as errors, and
    // the shared library must export the factory, the statics and both classes' type information.
    // The static_asserts pin the class relations and the non-public destructor at compile time,
    // and Shell runs the compiler and nm and returns their output.
    static_assert(sizeof(M) == 2 * sizeof(uintptr_t), "Itanium member pointer");
    uintptr_t ptr;
    // Only the first word of the member pointer is copied; the second word, the this-adjustment,
    // is ignored.
    memcpy(&ptr, &member, sizeof(ptr));
    // An odd first word marks a virtual function: an entry at byte 16 is stored as 17 and gives
    // 16. A non-virtual function's address is even and gives -1.
    return (ptr & 1) ? static_cast<long>(ptr - 1) : -1;
}

// Objects end through Release: deleting one (above all from a callback) would
// make the network thread join itself.
static_assert(!std::is_destructible_v<ZOR::ExtTraderApi>, "ExtTraderApi's destructor is not public");
static_assert(std::is_polymorphic_v<ZOR::ExtTraderSpi> &&
                  std::is_base_of_v<ZOR::TraderSpi, ZOR::ExtTraderSpi>,
              "ExtTraderSpi extends TraderSpi");
static_assert(std::is_base_of_v<ZOR::TraderApi, ZOR::ExtTraderApi>, "ExtTraderApi extends TraderApi");

TEST(ExtApiInterface, OperationsAreConsecutiveInTheirFixedOrder) {
    std::vector<std::pair<int, long>> ops;
// Each row of the included list expands to its slot number and the member's vtable offset; the
// three row kinds are collected alike.
#define ZOR_EXT_OP_REQ(Slot, Name, Req) ops.emplace_back(Slot, VtableOffset(&ZOR::ExtTraderApi::Name));
#define ZOR_EXT_OP_TERM(Slot, Name, Req) ops.emplace_back(Slot, VtableOffset(&ZOR::ExtTraderApi::Name));
#define ZOR_EXT_OP_ID(Slot, Name) ops.emplace_back(Slot, VtableOffset(&ZOR::ExtTraderApi::Name));
#include "3rd_tdapi/ext/ext_op_rows.inc"
#undef ZOR_EXT_OP_REQ
#undef ZOR_EXT_OP_TERM
#undef ZOR_EXT_OP_ID
    // Pins the row count, so a lost or added row fails here instead of slipping through the loop.
    ASSERT_EQ(ops.size(), 125u);
    ASSERT_GE(ops[0].second, 0);
    for (size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].first, static_cast<int>(i));
        // Slot i must sit i pointers after slot 0, so on x86-64 slot 3 is at base + 24. Inserting,
        // removing or reordering a virtual among them shifts every later entry.
        EXPECT_EQ(ops[i].second, ops[0].second + static_cast<long>(i * sizeof(void*)))
            << "slot " << i;
    }
}

TEST(ExtApiInterface, CallbacksFollowTheTraderSpiCallbacks) {
    // ExtTraderSpi's own callbacks must start directly after this last TraderSpi callback.
    const long last_trader = VtableOffset(&ZOR::TraderSpi::OnQueryMSCreditDebtsFlowRsp);
    ASSERT_GE(last_trader, 0);
    std::vector<std::pair<int, long>> cbs;
#define ZOR_EXT_REC_SINGLE(Slot, Name, S) cbs.emplace_back(Slot, VtableOffset(&ZOR::ExtTraderSpi::Name));
#define ZOR_EXT_REC_LIST(Slot, Name, S) cbs.emplace_back(Slot, VtableOffset(&ZOR::ExtTraderSpi::Name));
#define ZOR_EXT_REC_PAGED(Slot, Name, S) cbs.emplace_back(Slot, VtableOffset(&ZOR::ExtTraderSpi::Name));
#include "3rd_tdapi/ext/ext_spi_rows.inc"
#undef ZOR_EXT_REC_SINGLE
#undef ZOR_EXT_REC_LIST
#undef ZOR_EXT_REC_PAGED
    ASSERT_EQ(cbs.size(), 116u);
    for (size_t i = 0; i < cbs.size(); ++i) {
        // Callback rows are numbered from 88, so row i carries slot 88 + i.
        EXPECT_EQ(cbs[i].first, static_cast<int>(88 + i));
        // The first extended callback is one pointer past last_trader, the second two pointers
        // past, and so on.
        EXPECT_EQ(cbs[i].second, last_trader + static_cast<long>((i + 1) * sizeof(void*)))
            << cbs[i].first;
    }
}

std::string Shell(const std::string& cmd) {
    std::string out;
    // stderr is merged into the stream, so diagnostics and nm errors end up in the returned text.
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
        int status = pclose(p);
        // The status is appended so a failure that prints nothing still yields non-empty text.
        if (status != 0) out += "\n[exit " + std::to_string(status) + "]";
    }
    return out;
}

TEST(ExtApiInterface, HeaderCompilesAloneWithWarningsAsErrors) {
    // Pipes a two-line program in on standard input (-x c++ -) and checks syntax only; any
    // diagnostic or non-zero exit makes the output non-empty.
    std::string cmd = std::string("printf '#include \"ExtTraderApi.h\"\\nint main() { return 0; }\\n' | ") +
                      "c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I" + ZOR_SOURCE_DIR +
                      "/include -x c++ -";
    EXPECT_EQ(Shell(cmd), "");
}

TEST(ExtApiInterface, LibraryExportsFactoryStaticsAndTypeInformation) {
    // -D reads the dynamic symbol table and --defined-only drops undefined references, so only
    // what the library itself exports is listed.
    std::string syms =
        Shell(std::string("nm -D --defined-only ") + ZOR_BINARY_DIR + "/libzor_trader_api.so");
    for (const char* sym : {
             "_ZN3ZOR12ExtTraderApi18CreateExtTraderApiEv",
             "_ZN3ZOR12ExtTraderApi13GetApiVersionEv",
             "_ZN3ZOR12ExtTraderApi17SetCriticalMsgLogEb",
             "_ZN3ZOR12ExtTraderApi12SetLogConfigEPKcNS_8LogLevelE",
             "_ZN3ZOR12ExtTraderApi18SetLoginRetryCountEi",
             "_ZN3ZOR12ExtTraderApi21SetLoginRetryIntervalEi",
             "_ZN3ZOR12ExtTraderApi18SetReconnectConfigEiii",
             "_ZTIN3ZOR12ExtTraderApiE",
             "_ZTIN3ZOR12ExtTraderSpiE",
         }) {
        // nm prints each name after a space at the end of its line, so matching " name\n" rejects
        // a longer symbol that merely starts with the same text.
        EXPECT_NE(syms.find(std::string(" ") + sym + "\n"), std::string::npos) << sym;
    }
}

}  // namespace
