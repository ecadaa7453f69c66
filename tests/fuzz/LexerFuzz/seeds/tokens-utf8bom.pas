unit Größe;
{ a\b
  }const Index = 'it''s𝄞'#13#10;
	X = $FF; // end
