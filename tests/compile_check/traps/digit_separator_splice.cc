/* compile-check: -std=c++14 -pedantic-errors */
// A digit separator that a continuation follows is still a digit
// separator: what comes after it on the next line is code, and a raw string
// or comment that it opens goes on past that line.
static_assert(1'\
000 + sizeof R"(
  a  b)" == 1008, "a raw string after the number");
int x = 1'\
000 + sizeof R"x(
  c  d)x";
static_assert(sizeof x == sizeof(int), "");
int y = 0x1'\
f; /* it's
{ // c */ int w;
static_assert(sizeof y + sizeof w == 2 * sizeof(int), "");
int f() {
  return 1'\
0 - sizeof R"(
  e  f)";
}
