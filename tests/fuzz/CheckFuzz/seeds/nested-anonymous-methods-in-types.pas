program P;
{ A type that starts with an identifier is tried as a subrange by a look-ahead parse of
  the expression after it, and then parsed again as a type; an anonymous method in that
  expression nests the same decision, doubling the work at every level unless the
  decisions are cached. }
var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: a(procedure var X: Integer; begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end); begin end);
begin
end.
