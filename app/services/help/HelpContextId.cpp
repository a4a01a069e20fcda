#include "HelpContextId.h"

namespace HelpContextId {

// The tables of help ids come with the help module; until then a form keeps
// the ids it has.
void SetHelpContextIds(Form& form) { (void)form; }

}  // namespace HelpContextId
