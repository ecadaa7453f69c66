unit L;
// Straße
