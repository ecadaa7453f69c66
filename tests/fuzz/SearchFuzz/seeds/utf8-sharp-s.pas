áunit U;
// Stra√üe STRASSE
