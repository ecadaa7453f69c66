{$DEFINE X}{$IF defined(X) and (CompilerVersion > 20)}unit A;{$ELSEIF X}unit B;{$IFEND}interface implementation end.
