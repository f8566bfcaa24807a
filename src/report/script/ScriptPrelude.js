// Builds the scripts' world on a plain engine: the datasets, Report and one
// object per band or object with handlers, each refusing properties it does
// not have. Runs once per run, before any template code; its argument
// `bridge` stays in this closure, out of every script's reach.
(function (global, bridge, dataSets, kinds, names, reportName, longest) {
    'use strict';

    // Nothing that shares memory between threads, waits, or runs code later.
    ['Atomics', 'SharedArrayBuffer', 'ArrayBuffer', 'DataView', 'Int8Array', 'Uint8Array',
     'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array', 'Uint32Array',
     'Float32Array', 'Float64Array', 'Promise'].forEach(function (name) {
        delete global[name];
    });

    // The built-ins that make a long text or array in one call, bounded.
    function bounded(proto, method, size) {
        var original = proto[method];
        Object.defineProperty(proto, method, {
            configurable: true, writable: true, enumerable: false,
            value: function () {
                if (size.apply(this, arguments) > longest)
                    throw new RangeError(method + ' would make more than ' + longest + ' elements');
                return original.apply(this, arguments);
            }
        });
    }
    bounded(String.prototype, 'repeat', function (n) { return String(this).length * Number(n); });
    bounded(String.prototype, 'padStart', function (n) { return Number(n); });
    bounded(String.prototype, 'padEnd', function (n) { return Number(n); });
    bounded(Array.prototype, 'join', function (s) {
        return this.length * (s === undefined ? 1 : String(s).length + 1);
    });
    bounded(Array.prototype, 'fill', function () { return this.length; });
    var arrayFrom = Array.from;
    Array.from = function (items) {
        if (items !== null && items !== undefined && Number(items.length) > longest)
            throw new RangeError('Array.from would make more than ' + longest + ' elements');
        return arrayFrom.apply(Array, arguments);
    };

    function strict(target, what) {
        return new Proxy(target, {
            get: function (t, key) {
                if (typeof key !== 'string' || key in t)
                    return t[key];
                throw new TypeError(what + ' has no property ' + key);
            },
            set: function (t, key, value) {
                if (typeof key !== 'string' || !(key in t))
                    throw new TypeError(what + ' has no property ' + String(key));
                t[key] = value;
                return true;
            },
            defineProperty: function (t, key) {
                throw new TypeError(what + ' has no property ' + String(key));
            },
            deleteProperty: function (t, key) {
                throw new TypeError(what + '.' + String(key) + ' cannot be deleted');
            }
        });
    }
    function readOnly(what) {
        return function () { throw new TypeError(what + ' cannot be changed'); };
    }
    function constant(target, key, value, what) {
        Object.defineProperty(target, key, {
            enumerable: true, get: function () { return value; }, set: readOnly(what + '.' + key)
        });
    }
    function accessors(target, index, prefix, keys, what) {
        keys.forEach(function (key) {
            Object.defineProperty(target, key, {
                enumerable: true,
                get: function () { return bridge.get(index, prefix + key); },
                set: key === 'name' ? readOnly(what + '.name')
                                    : function (value) { bridge.set(index, prefix + key, value); }
            });
        });
        return target;
    }

    function view(index) {
        var name = names[index];
        var kind = kinds[index];
        var o = accessors({}, index, '', ['name', 'visible', 'left', 'top', 'width', 'height'], name);
        if (kind !== 'band') {
            constant(o, 'frame', strict(accessors({}, index, 'frame.',
                ['left', 'right', 'top', 'bottom', 'width', 'color'], name + '.frame'), name + '.frame'), name);
        }
        if (kind === 'memo') {
            accessors(o, index, '', ['text', 'fillColor'], name);
            constant(o, 'font', strict(accessors({}, index, 'font.',
                ['name', 'size', 'bold', 'italic', 'underline', 'strikeOut', 'color'], name + '.font'),
                name + '.font'), name);
        }
        return strict(o, name);
    }

    dataSets.forEach(function (dataSet, index) {
        var fields = new Proxy({}, {
            get: function (t, key) {
                return typeof key === 'string' ? bridge.field(index, key) : undefined;
            },
            set: function (t, key) { throw new TypeError(dataSet + '.' + String(key) + ' cannot be changed'); },
            defineProperty: function (t, key) { throw new TypeError(dataSet + '.' + String(key) + ' cannot be changed'); },
            deleteProperty: function (t, key) { throw new TypeError(dataSet + '.' + String(key) + ' cannot be deleted'); }
        });
        Object.defineProperty(global, dataSet, { value: fields, enumerable: true });
    });

    var variables = {};
    var report = {};
    constant(report, 'name', reportName, 'Report');
    constant(report, 'variables', variables, 'Report');
    [['page', 'Page#'], ['totalPages', 'TotalPages#'], ['line', 'Line'], ['lineThrough', 'Line#'],
     ['date', 'Date'], ['time', 'Time']].forEach(function (pair) {
        Object.defineProperty(report, pair[0], {
            enumerable: true,
            get: function () { return bridge.system(pair[1]); },
            set: readOnly('Report.' + pair[0])
        });
    });
    report = strict(report, 'Report');
    Object.defineProperty(global, 'Report', { value: report, enumerable: true });

    var views = [];
    for (var i = 0; i < names.length; ++i)
        views.push(view(i));

    // A thrown value comes back wrapped, so that a thrown number or text is
    // told apart from a handler's result.
    function invoke(handler, self) {
        try {
            handler.call(self);
            return null;
        } catch (e) {
            return { thrown: e };
        }
    }
    return { views: views, report: report, variables: variables, invoke: invoke };
})
