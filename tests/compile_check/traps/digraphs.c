/* compile-check: -std=c11 -pedantic-errors */
/* Digraphs spell "#", "##", "[", "]", "{" and "}": a line that starts with
   "%:" is a directive, and "<:" ":>" are brackets, not label colons. */
%:include <stddef.h>
%:define CAT(a, b) a %:%: b
%:define STR(a) %:a
  %: if 1
%:define ONE 1
%:endif
int CAT(x, y) = 3;
int a<:3:> = <% 1, 2, 3 %>;
struct s <% int m<:2:>; %> v = <% <% 4, 5 %> %>;
_Static_assert(sizeof a / sizeof a<:0:> == 3, "three elements");
_Static_assert(sizeof v.m / sizeof v.m<:0:> == 2 && ONE == 1, "two members");
_Static_assert(sizeof STR(q) == 2, "stringized");
int f(void) <% return xy + a<:1:>; %>
