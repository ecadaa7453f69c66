program P;
{ A caret starts a statement, but no statement rule consumes it: without a handler that
  stops the parse, the statement list must still move on. }
begin
  ^
end.
