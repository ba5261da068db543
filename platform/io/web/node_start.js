// Follows the Quovendral factory in quovendral.js: run by Node.js as a script
// (`node quovendral.js --headless ...`), it makes one instance of the program, which
// takes its command line from process.argv and ends the process with the program's exit
// code. Loaded any other way (a page, require), it only defines the factory.
if (typeof module === 'object' && typeof require === 'function' && require.main === module) {
  Quovendral();
}
