// Placeholder until the attached-file opener lands.
#include "viewer/attachedfile.h"

namespace kodex::viewer {

bool openAttachedFile(db::Transaction&, qint32, const QString&, ttempfiles&) { return false; }

}  // namespace kodex::viewer
