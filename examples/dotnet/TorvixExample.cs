// Calls torvix from C# through P/Invoke: converts one NC line with
// SetCycleForWizard and with VbCycleForWizard, writes a reference file with
// GenRefDatForWizard and converts the line from it, prints the block and
// checks that the three ways give the same block.
//
// Build and run (32-bit process on Windows: torvix.dll is a 32-bit DLL):
//   csc /platform:x86 TorvixExample.cs        (Windows, .NET Framework)
//   mcs TorvixExample.cs                      (Linux, mono; libtorvix.so)
//   TorvixExample.exe "N10 DRL22(10,0,2,-15)" [RUN_FOLDER]
// The library reads the panel's configuration relative to the current
// folder (..\user, ..\oem, ...): the program changes to RUN_FOLDER, the
// panel's run folder, first.  Windows finds torvix.dll beside the program;
// mono on Linux finds libtorvix.so on LD_LIBRARY_PATH.  Exit code: 0 when
// all went well, 1 after printing the failing call and status, the missing
// library or the difference.
using System;
using System.IO;
using System.Runtime.InteropServices;

static class Torvix
{
    // DllImport("torvix") finds torvix.dll on Windows and libtorvix.so on
    // Linux (mono adds the "lib" prefix and ".so").
    const string Library = "torvix";

    public const int StatusOk = 0;

    // The library makes calls from several threads at once run one after
    // another, so this class holds no lock of its own: every method keeps
    // its result texts in locals and may be called from any thread.

    // 8-bit texts in the system ANSI code page: CharSet.Ansi.  Every export
    // is stdcall; the result texts are IntPtr, given back to the library.
    [DllImport(Library, CallingConvention = CallingConvention.StdCall,
               CharSet = CharSet.Ansi, ExactSpelling = true)]
    static extern int SetCycleForWizard(string refFile, string line, ref IntPtr result,
                                        out int iEntry, ref int lineCount);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    static extern int MemCycleForWizardFree(ref IntPtr result);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall,
               CharSet = CharSet.Ansi, ExactSpelling = true)]
    static extern int GenRefDatForWizard(string refFile);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    static extern int CleanupAllDllMemory();

    // The wide line is UTF-16 (CharSet.Unicode); the result is an OLE
    // Automation string, taken as IntPtr so that it is not converted or
    // freed by the marshaller.
    [DllImport(Library, CallingConvention = CallingConvention.StdCall,
               CharSet = CharSet.Unicode, ExactSpelling = true)]
    static extern int VbCycleForWizard(string line, out IntPtr result, out int iEntry,
                                       out int lineCount);

    // The Linux library brings its own OLE string functions.
    [DllImport(Library, EntryPoint = "SysFreeString", ExactSpelling = true)]
    static extern void LinuxSysFreeString(IntPtr text);

    // Converts LINE (from REFFILE when it is not null); throws on failure.
    public static string Convert(string refFile, string line, out int entry, out int lines)
    {
        IntPtr result = IntPtr.Zero;
        lines = 0;  // the reference path adds to it
        int status = SetCycleForWizard(refFile, line, ref result, out entry, ref lines);
        try
        {
            if (status != StatusOk) throw new TorvixException("SetCycleForWizard", status);
            return Marshal.PtrToStringAnsi(result);
        }
        finally
        {
            MemCycleForWizardFree(ref result);  // never Marshal.FreeHGlobal
        }
    }

    // Converts LINE through the wide export; throws on failure.
    public static string ConvertWide(string line, out int entry, out int lines)
    {
        IntPtr result;
        int status = VbCycleForWizard(line, out result, out entry, out lines);
        if (status != StatusOk) throw new TorvixException("VbCycleForWizard", status);
        if (result == IntPtr.Zero) return "";
        try
        {
            // An OLE string holds its byte length in the 4 bytes before it.
            int units = Marshal.ReadInt32(result, -4) / 2;
            return Marshal.PtrToStringUni(result, units);
        }
        finally
        {
            if (Environment.OSVersion.Platform == PlatformID.Win32NT)
                Marshal.FreeBSTR(result);  // SysFreeString of OLEAUT32
            else
                LinuxSysFreeString(result);
        }
    }

    // Writes the reference file REFFILE; throws on failure.
    public static void GenRef(string refFile)
    {
        int status = GenRefDatForWizard(refFile);
        if (status != StatusOk) throw new TorvixException("GenRefDatForWizard", status);
    }

    // Releases every table the library keeps (after the configuration
    // changed, or at the end).
    public static void Cleanup()
    {
        CleanupAllDllMemory();
    }
}

class TorvixException : Exception
{
    public readonly string Function;
    public readonly int Status;
    public TorvixException(string function, int status)
        : base(function + ": torvix status " + status)
    {
        Function = function;
        Status = status;
    }
}

static class Program
{
    static int Main(string[] args)
    {
        string line = args.Length > 0 ? args[0] : "N10 DRL22(10,0,2,-15)";
        if (args.Length > 1) Directory.SetCurrentDirectory(args[1]);
        string refFile = Path.Combine(Path.GetTempPath(),
                                      "torvix-example-" + Guid.NewGuid().ToString("N") + ".dat");
        bool loaded = false;  // Cleanup only once a call reached the library
        try
        {
            int entry, lines;
            string block = Torvix.Convert(null, line, out entry, out lines);
            loaded = true;
            Console.Write(block);
            Console.WriteLine("; {0} lines, entry {1}", lines, entry);

            int wideEntry, wideLines;
            string wide = Torvix.ConvertWide(line, out wideEntry, out wideLines);

            Torvix.GenRef(refFile);
            int refEntry, refLines;
            string fromReference = Torvix.Convert(refFile, line, out refEntry, out refLines);

            if (wide != block || fromReference != block || refEntry != entry)
            {
                Console.Error.WriteLine("the wide and the reference conversions differ");
                return 1;
            }
            Console.WriteLine("; the wide and the reference conversions agree");
            return 0;
        }
        catch (TorvixException failure)
        {
            loaded = true;
            Console.Error.WriteLine(failure.Message);
            return 1;
        }
        catch (DllNotFoundException failure)
        {
            Console.Error.WriteLine("the torvix library was not found (Windows: torvix.dll beside " +
                                    "the program; Linux: libtorvix.so on LD_LIBRARY_PATH): " +
                                    failure.Message);
            return 1;
        }
        finally
        {
            if (loaded) Torvix.Cleanup();
            File.Delete(refFile);
        }
    }
}
