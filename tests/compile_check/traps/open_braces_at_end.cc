/* compile-check: -std=c++17 */
// Braces that macros close, as generated headers write them: the formatter
// ends at a depth above 0, and the last line must still end, with nothing
// after its line end.
#define CLOSE_NAMESPACES } }
namespace outer {
namespace inner {
int x;
static_assert(sizeof x == sizeof(int), "");
CLOSE_NAMESPACES
