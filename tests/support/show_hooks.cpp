// The show's tests run with the show's hooks (archive, message boxes, loading bar), as
// the show itself does.
#include "app/app.h"

static const bool showHooksSet = (brixSetHostHooks(), true);
