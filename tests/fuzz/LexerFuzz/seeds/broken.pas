unit Broken;
interface
type T = class(
implementation
end.
