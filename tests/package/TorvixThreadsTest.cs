// The C# example's Torvix class called from several threads at once: every
// thread converts the example line, by both exports and from a reference
// file, many times; each result must be the block a single call gives.
// Compiled together with examples/dotnet/TorvixExample.cs (mcs -main:ThreadsTest).
//   TorvixThreadsTest.exe RUN_FOLDER
using System;
using System.IO;
using System.Threading;

static class ThreadsTest
{
    static int Main(string[] args)
    {
        Directory.SetCurrentDirectory(args[0]);
        const string line = "N10 DRL22(10,0,2,-15)";
        string refFile = Path.Combine(Path.GetTempPath(),
                                      "torvix-threads-" + Guid.NewGuid().ToString("N") + ".dat");
        int entry, lines;
        string expected = Torvix.Convert(null, line, out entry, out lines);
        Torvix.GenRef(refFile);
        int failures = 0;
        var threads = new Thread[8];
        for (int t = 0; t < threads.Length; ++t)
        {
            int kind = t % 3;
            threads[t] = new Thread(() =>
            {
                for (int i = 0; i < 200; ++i)
                {
                    try
                    {
                        int e, n;
                        string block = kind == 0 ? Torvix.Convert(null, line, out e, out n)
                                     : kind == 1 ? Torvix.ConvertWide(line, out e, out n)
                                                 : Torvix.Convert(refFile, line, out e, out n);
                        if (block != expected || e != entry) Interlocked.Increment(ref failures);
                        if (i % 50 == 0) Torvix.Cleanup();
                    }
                    catch (TorvixException)
                    {
                        Interlocked.Increment(ref failures);
                    }
                }
            });
            threads[t].Start();
        }
        foreach (Thread thread in threads) thread.Join();
        Torvix.Cleanup();
        File.Delete(refFile);
        Console.WriteLine("{0} threads, {1} conversions that differed or failed",
                          threads.Length, failures);
        return failures == 0 ? 0 : 1;
    }
}
