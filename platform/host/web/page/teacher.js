// A teacher's panel: the place where it plugs in.  Nothing is shown yet.
//
// What will come here: a part of the page below the program (#teacher in
// shell.html holds the teacher's files, the report and the keys' notes)
// that lists the class records the browser keeps (records.js) and reports
// on them with khosop-tst's own code in the checker instance, as
// `khosop-tst results` does, and lets the teacher take the CSV files.
// Built with textContent only, as the rest of the page.  Its state goes on
// khosopState as `teacher`.
//
// panels.js calls:
//   open()  at start-up, once the checker is made and the teacher's files
//           and the program's rules are there, before the start panel is ready
(function () {
  khosop.teacher = {
    open() {},
  };
})();
