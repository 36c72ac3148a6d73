// The page benchmarks' command line: the value after `name`, or `fallback` when it is not given.
export function option(name, fallback, args = process.argv.slice(2)) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
