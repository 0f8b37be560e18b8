int count(const char* s) { int n = 0; while (*s) { if (*s == ' ') n++; s++; } return n; }
int f(int a){ int x = 0; if (a) x = 1; x = 2; while (a) a--; a++; return x; }
void g(int a) { do a--; while (a > 0); a = 1; if (a) a = 2; else a = 3; a = 4; }
