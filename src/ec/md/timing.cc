#include "ec/md/timing.h"

namespace ec {
inline namespace ixomd {

cMdTiming& MdTiming() {
    static cMdTiming timing;
    return timing;
}

}  // namespace ixomd
}  // namespace ec
