// The session tests' runner of the stand-in gateway with its back end
// (tools/standin/trading_backend.py), compiled into these tests as well.
#include "3rd_tdapi/session/backend_standin_util.cc"
