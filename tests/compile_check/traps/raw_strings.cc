/* compile-check: -std=c++20 -pedantic-errors */
// Raw strings hold "*/", "//" and quotes, and keep a backslash-newline.
static_assert(sizeof(R"x(a */ b " c // d)x") == 16);
static_assert(sizeof(R"(/* e)" R"y(")y") == 6);
static_assert(sizeof(R"(a\
b)") == 5);
static_assert(sizeof(u8R"(f)") == 2 && sizeof(LR"(g)") == 2 * sizeof(wchar_t));
static_assert(sizeof(R""(a   b)"") == 6 && sizeof(R"'(c  // d)'") == 8);
/* h */ int h;
constexpr char raw[] = R"(
#define NOT_A_DIRECTIVE
)";
static_assert(sizeof raw == 26);
#ifdef NOT_A_DIRECTIVE
#error a line of the raw string became a directive
#endif
