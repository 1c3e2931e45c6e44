// Built only by the test that expects it not to build: the site layer does
// not see the run's headers.
#include "core/run/run_host.h"
#include "core/site/site.h"
