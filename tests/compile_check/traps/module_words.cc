/* compile-check: -std=c++20 -fmodules-ts */
// With modules, "import" and "module" first on a logical line begin
// directives; anywhere else they are names like others. None of these may
// move to the start of a line.
struct import { int v; };
int f() { import x{2}; return x.v; }
int g() { int n = 1; import y{n}; return y.v; }
struct A { public: import z{3}; };
int module = 4;
int h() { l: module; return module; }
int k() { for (;;) { module; break; } return 0; }
static_assert(sizeof(A) == sizeof(int), "");
